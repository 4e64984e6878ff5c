-- A station shaped like the hub of a commuter railway with long-distance
-- services, for the benchmarks, generated from that shape (no real
-- timetable): @TRIPS@ trips over 60 lines of 6 to 24 stops, run in both
-- directions, most of them through this station somewhere along the line.
-- The periodicity is what such timetables carry: daily trips, weekday and
-- weekend trips, seasonal trips, trips on listed dates (code 10, up to
-- thirty dates each), added-only trips, every other code now and then,
-- hundreds of cancelled and added dates (holidays, works on the line) and
-- dated service bounds. 30 days of trip sheets as at the large station.
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER;
DECLARE K INTEGER;
DECLARE L INTEGER;
DECLARE NL INTEGER;
DECLARE HUB INTEGER;
DECLARE FIRST_K INTEGER;
DECLARE LAST_K INTEGER;
DECLARE N INTEGER;
DECLARE P INTEGER;
DECLARE ST INTEGER;
DECLARE PREV_ST INTEGER;
DECLARE NEXT_ST INTEGER;
DECLARE FWD SMALLINT;
DECLARE CODE SMALLINT;
DECLARE KIND INTEGER;
DECLARE DEP INTEGER;
DECLARE T INTEGER;
DECLARE PERIOD VARCHAR(1024);
DECLARE INDAT DATE;
DECLARE OUTDAT DATE;
DECLARE ANNUALLY VARCHAR(1);
DECLARE IN_M SMALLINT;
DECLARE OUT_M SMALLINT;
DECLARE STAY INTEGER = 0;
BEGIN
  INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);
  I = 1;
  WHILE (I <= 400) DO BEGIN
    INSERT INTO STATION (STATION, NAME, KOD) VALUES (:I, 'Пункт ' || :I, LPAD(:I, 7, '0'));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 10) DO BEGIN
    INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (:I, 'Состав ' || :I, 40 + 10 * :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 30) DO BEGIN
    INSERT INTO CARRIER (CARRIER, NAME, KOD_REP) VALUES (:I, 'Перевозчик ' || :I, 200 + :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 60) DO BEGIN
    INSERT INTO ROUTE (ROUTE, NAME, NOMER_MNST) VALUES (:I, 'Линия ' || :I, 6000 + :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= @TRIPS@) DO BEGIN
    /* The line: NL stops, this station at HUB (the first stop on a quarter
       of the lines, the last on a tenth, somewhere inside on the rest); the
       trip runs it forward or back, whole or turning short, and always
       stops here. Other stops are numbered by line and place. */
    L = 1 + MOD(I, 60);
    NL = 6 + MOD(L * 7, 19);
    HUB = DECODE(MOD(L, 20), 0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, NL, 6, NL, 2 + MOD(L * 5, NL - 2));
    FWD = MOD(I / 60, 2);
    FIRST_K = IIF(MOD(I, 7) = 3 AND HUB > 3, 3, 1);
    LAST_K = IIF(MOD(I, 7) = 4 AND HUB < NL - 3, NL - 2, NL);
    N = LAST_K - FIRST_K + 1;

    /* The periodicity. */
    KIND = MOD(I, 20);
    PERIOD = NULL;
    INDAT = CURRENT_DATE - 200 - MOD(I, 300);
    OUTDAT = NULL;
    ANNUALLY = NULL;
    IN_M = NULL;
    OUT_M = NULL;
    CODE = DECODE(KIND, 8, 2, 9, 2, 10, 3, 11, 3, 12, 10, 13, 5, 14, 1,
                  15, DECODE(MOD(I / 20, 3), 0, 4, 1, 11, 12),
                  16, DECODE(MOD(I / 20, 4), 0, 6, 1, 7, 2, 13, 14),
                  17, DECODE(MOD(I / 20, 2), 0, 8, 9), 0);
    IF (KIND IN (8, 9)) THEN PERIOD = IIF(MOD(I, 3) = 0, '1,2,3,4,5', '1, 2, 3, 4');
    IF (KIND IN (10, 11)) THEN PERIOD = IIF(MOD(I, 3) = 0, '6,7', '5,6,7');
    IF (KIND = 12) THEN
    BEGIN
      /* up to thirty dates around today, today on every other list */
      PERIOD = '';
      K = 0;
      WHILE (K < 30) DO BEGIN
        PERIOD = PERIOD || IIF(K = 0, '', '#') || DATE_TEXT(CURRENT_DATE - 40 + MOD(I / 20, 2) + K * 3);
        K = K + 1;
      END
    END
    /* seasons: summer and winter trips, and weekend trips of a season */
    IF (KIND = 18 OR (KIND IN (10, 11) AND MOD(I, 7) = 0)) THEN
    BEGIN
      ANNUALLY = 'T';
      IN_M = DECODE(MOD(I / 20, 3), 0, 5, 1, 11, EXTRACT(MONTH FROM CURRENT_DATE));
      OUT_M = DECODE(MOD(I / 20, 3), 0, 9, 1, 3, EXTRACT(MONTH FROM CURRENT_DATE));
    END
    /* service bounds: some trips ended or start later */
    IF (KIND = 19) THEN
    BEGIN
      INDAT = CURRENT_DATE - 100 + MOD(I, 130);
      OUTDAT = INDAT + 30 + MOD(I, 90);
    END
    IF (MOD(I, 97) = 0) THEN CODE = NULL;
    IF (MOD(I, 211) = 0) THEN CODE = 15;

    DEP = 270 + MOD(I * 53, 1140);
    INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT, OUTDAT,
                        ANNUALLY, IN_M, IN_D, OUT_M, OUT_D, TIME_DEP, TIME_ARR, TRANSIT, REVERSE, IN_SEAT, OUT_SEAT,
                        PR, BAGGAGE_FIX, CUR_DAT)
      VALUES (:I, LPAD(6000 + :I, 6, '0'), :L, 1 + MOD(:I, 30), 1 + MOD(:I, 10), 50 + 10 * MOD(:I, 10),
              IIF(MOD(:I, 5) = 0, 'МЖД', IIF(MOD(:I, 5) = 1, 'МЖР', 'ПРГ')), :CODE, :PERIOD, :INDAT, :OUTDAT,
              :ANNUALLY, :IN_M, IIF(:ANNUALLY = 'T', 1, NULL), :OUT_M, NULL,
              DATEADD(:DEP MINUTE TO TIME '00:00'), DATEADD(MOD(:DEP + :N * 4, 1440) MINUTE TO TIME '00:00'),
              IIF(MOD(:I, 6) = 0, 'T', 'F'), IIF(MOD(:I, 9) = 0, 'T', NULL),
              IIF(MOD(:I, 4) = 0, 2, NULL), IIF(MOD(:I, 4) = 0, 40, NULL), 1 + MOD(:I, 14),
              IIF(MOD(:I, 3) = 0, 'T', NULL), CURRENT_DATE - 500);

    /* The stops in the direction of travel; times run from the first stop,
       four minutes a leg, a minute's stand. */
    K = 1;
    WHILE (K <= N) DO BEGIN
      P = IIF(FWD = 1, FIRST_K + K - 1, LAST_K - K + 1);
      ST = IIF(P = HUB, 1, 2 + MOD(L * 31 + P * 7, 399));
      PREV_ST = 0;
      NEXT_ST = 0;
      IF (K > 1) THEN
      BEGIN
        T = IIF(FWD = 1, P - 1, P + 1);
        PREV_ST = IIF(T = HUB, 1, 2 + MOD(L * 31 + T * 7, 399));
      END
      IF (K < N) THEN
      BEGIN
        T = IIF(FWD = 1, P + 1, P - 1);
        NEXT_ST = IIF(T = HUB, 1, 2 + MOD(L * 31 + T * 7, 399));
      END
      STAY = STAY + 1;
      INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN)
        VALUES (:STAY, :I, :L, :ST, :K, :PREV_ST, :NEXT_ST);
      INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME)
        VALUES (:STAY, :STAY, :I,
                IIF(:K = 1, TIME '00:00', DATEADD(MOD(:DEP + (:K - 1) * 4 - 1, 1440) MINUTE TO TIME '00:00')),
                IIF(:K IN (1, :N), TIME '00:00', TIME '00:01'),
                IIF(:K = :N, TIME '00:00', DATEADD(MOD(:DEP + (:K - 1) * 4, 1440) MINUTE TO TIME '00:00')));
      K = K + 1;
    END

    /* Cancelled and added dates: works on the line cancel one trip in four
       on a day of the next weeks and of the past ones; added-only trips run
       on a few dates, today among them for some; weekday trips are
       cancelled and weekend trips added on the holiday three weeks ahead;
       a few trips are cancelled today. */
    IF (MOD(I, 4) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, CURRENT_DATE - 15 + MOD(:I, 45));
    IF (KIND = 13) THEN
    BEGIN
      K = 0;
      WHILE (K < 5) DO BEGIN
        INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, CURRENT_DATE - 14 + MOD(:I / 20, 3) * 7 + :K * 7);
        K = K + 1;
      END
    END
    IF (KIND IN (8, 9) AND MOD(I, 3) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, CURRENT_DATE + 21);
    IF (KIND IN (10, 11)) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, CURRENT_DATE + 21);
    IF (MOD(I, 41) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, CURRENT_DATE);
    IF (MOD(I, 43) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, CURRENT_DATE);
    /* reservation bounds kept as rows of another kind */
    IF (MOD(I, 10) = 5) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF, IN_BRON, OUT_BRON) VALUES (:I, 2, CURRENT_DATE, 1, 4);
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* 30 days of trip sheets for the trips that run, none for those that end
   here. It is noon: the sheets of the past days and of this morning's trips
   were registered and departed; the rest are open. The list reads no
   tickets, only the counts kept on the sheet. */
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, MARK_BUS, CARRIER, TRANSIT, CALC_TARIF, TICKET_SEL, TICKET_BRON,
                         STATUS, CLOSED, TIME_OBR, TIME_DEP, TIME_ARR, TIME_DEP_FACT)
SELECT X.CRUISE, X.DAT, X.SEAT, X.MARK_BUS, X.CARRIER, X.TRANSIT, 0, 30, 2,
       IIF(X.GONE = 1, 'РО', NULL), IIF(X.GONE = 1, 'T', NULL), IIF(X.GONE = 1, DATEADD(-10 MINUTE TO X.TIME_DEP), NULL),
       IIF(X.GONE = 1, X.TIME_DEP, NULL), IIF(X.GONE = 1, X.TIME_ARR, NULL), IIF(X.GONE = 1, X.TIME_DEP, NULL)
FROM (
  WITH RECURSIVE DAYS (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM DAYS WHERE N < 29)
  SELECT C.CRUISE, CURRENT_DATE - 15 + D.N AS DAT, C.SEAT, C.MARK_BUS, C.CARRIER, C.TRANSIT, C.TIME_DEP, C.TIME_ARR,
         IIF(D.N < 15 OR (D.N = 15 AND C.TIME_DEP < TIME '12:00'), 1, 0) AS GONE
  FROM CRUISE C CROSS JOIN DAYS D
  WHERE NOT EXISTS(SELECT 1 FROM STAY S WHERE S.CRUISE = C.CRUISE AND S.CHILDREN = 0 AND S.STATION = 1)
    AND TRIP_RUNS_ON(C.VID_PERIOD, C.PERIOD, C.INDAT, C.OUTDAT, COALESCE(C.INDAT, C.CUR_DAT), C.ANNUALLY,
                     C.IN_M, C.IN_D, C.OUT_M, C.OUT_D,
                     (SELECT MIN(P.KOD) FROM CRUISE_DOP P
                      WHERE P.CRUISE = C.CRUISE AND P.DAT_INF = CURRENT_DATE - 15 + D.N AND P.KOD IN (1, 3)),
                     CURRENT_DATE - 15 + D.N) = 1) X;
COMMIT;

/* A passenger moved off one sheet in 25. */
INSERT INTO TRANSPLAN (CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT)
SELECT W.CRUISE_WORK, W.CRUISE_WORK, 1, 2 FROM CRUISE_WORK W WHERE MOD(W.CRUISE, 25) = 0;
COMMIT;

/* Index statistics as a working database has them. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO NAME DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || NAME || '"';
END^
SET TERM ; ^
COMMIT;
