-- A large station for the benchmarks, built inside the database in a few
-- statements. @TRIPS@ is replaced by the number of trips.
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER;
DECLARE K INTEGER;
DECLARE OWN_ORD INTEGER;
DECLARE ST INTEGER;
DECLARE PREV_ST INTEGER;
DECLARE NEXT_ST INTEGER;
DECLARE CODE SMALLINT;
DECLARE DEP INTEGER;
BEGIN
  INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);
  I = 1;
  WHILE (I <= 200) DO BEGIN
    INSERT INTO STATION (STATION, NAME, KOD) VALUES (:I, 'Станция ' || :I, LPAD(:I, 7, '0'));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 8) DO BEGIN
    INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (:I, 'Модель ' || :I, 20 + 4 * :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 20) DO BEGIN
    INSERT INTO CARRIER (CARRIER, NAME, KOD_REP) VALUES (:I, 'Перевозчик ' || :I, 100 + :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 100) DO BEGIN
    INSERT INTO ROUTE (ROUTE, NAME, NOMER_MNST) VALUES (:I, 'Маршрут ' || :I, 5000 + :I);
    I = I + 1;
  END
  /* Trips: this station is the first stop, the third (transit trips, one in
     ten) or the last (trips that end here, one in ten). */
  I = 1;
  WHILE (I <= @TRIPS@) DO BEGIN
    CODE = IIF(MOD(I, 4) <> 0, 0, MOD(I / 4, 15));
    OWN_ORD = DECODE(MOD(I, 10), 0, 3, 1, 6, 1);
    DEP = 300 + MOD(I * 37, 1080);
    INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT,
                        TIME_DEP, TIME_ARR, TRANSIT, PR, CUR_DAT)
      VALUES (:I, :I, 1 + MOD(:I, 100), 1 + MOD(:I, 20), 1 + MOD(:I, 8), 20 + 4 * (1 + MOD(:I, 8)),
              IIF(MOD(:I, 3) = 0, 'МЖР', 'ВНР'), :CODE,
              DECODE(:CODE, 2, '1,3,5', 3, '6,7', 10,
                     DATE_TEXT(CURRENT_DATE) || '#' || DATE_TEXT(CURRENT_DATE + 3), NULL),
              CURRENT_DATE - 400, DATEADD(:DEP MINUTE TO TIME '00:00'),
              DATEADD(:DEP + 200 MINUTE TO TIME '00:00'), IIF(:OWN_ORD = 3, 'T', 'F'), MOD(:I, 12),
              CURRENT_DATE - 400);
    K = 1;
    WHILE (K <= 6) DO BEGIN
      ST = IIF(K = OWN_ORD, 1, 2 + MOD(I + K * 31, 199));
      PREV_ST = IIF(K = 1, 0, IIF(K - 1 = OWN_ORD, 1, 2 + MOD(I + (K - 1) * 31, 199)));
      NEXT_ST = IIF(K = 6, 0, IIF(K + 1 = OWN_ORD, 1, 2 + MOD(I + (K + 1) * 31, 199)));
      INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN)
        VALUES ((:I - 1) * 6 + :K, :I, 1 + MOD(:I, 100), :ST, :K, :PREV_ST, :NEXT_ST);
      INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME)
        VALUES ((:I - 1) * 6 + :K, (:I - 1) * 6 + :K, :I,
                IIF(:K = 1, TIME '00:00', DATEADD(:DEP + (:K - :OWN_ORD) * 40 - 5 MINUTE TO TIME '00:00')),
                IIF(:K IN (1, 6), TIME '00:00', TIME '00:05'),
                IIF(:K = 6, TIME '00:00', DATEADD(:DEP + (:K - :OWN_ORD) * 40 MINUTE TO TIME '00:00')));
      K = K + 1;
    END
    IF (MOD(I, 50) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, CURRENT_DATE + 1);
    IF (MOD(I, 50) = 1) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, CURRENT_DATE + 2);
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* 30 days of trip sheets for the trips that run, none for those that end
   here. It is noon: the sheets of the past days and of this morning's trips
   were registered (scheduled times copied onto the sheet) and departed; the
   rest are open. */
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, MARK_BUS, CARRIER, TRANSIT, CALC_TARIF, TICKET_SEL, TICKET_BRON,
                         STATUS, CLOSED, TIME_OBR, TIME_DEP, TIME_ARR, TIME_DEP_FACT)
SELECT X.CRUISE, X.DAT, X.SEAT, X.MARK_BUS, X.CARRIER, X.TRANSIT, 0, 4, 1,
       IIF(X.GONE = 1, 'РО', NULL), IIF(X.GONE = 1, 'T', NULL), IIF(X.GONE = 1, DATEADD(-15 MINUTE TO X.TIME_DEP), NULL),
       IIF(X.GONE = 1, X.TIME_DEP, NULL), IIF(X.GONE = 1, X.TIME_ARR, NULL), IIF(X.GONE = 1, X.TIME_DEP, NULL)
FROM (
  WITH RECURSIVE DAYS (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM DAYS WHERE N < 29)
  SELECT C.CRUISE, CURRENT_DATE - 15 + D.N AS DAT, C.SEAT, C.MARK_BUS, C.CARRIER, C.TRANSIT, C.TIME_DEP, C.TIME_ARR,
         IIF(D.N < 15 OR (D.N = 15 AND C.TIME_DEP < TIME '12:00'), 1, 0) AS GONE
  FROM CRUISE C CROSS JOIN DAYS D
  WHERE MOD(C.CRUISE, 10) <> 1
    AND TRIP_RUNS_ON(C.VID_PERIOD, C.PERIOD, C.INDAT, C.OUTDAT, COALESCE(C.INDAT, C.CUR_DAT), C.ANNUALLY,
                     C.IN_M, C.IN_D, C.OUT_M, C.OUT_D, NULL, CURRENT_DATE - 15 + D.N) = 1) X;
COMMIT;

/* Five tickets a sheet: four sold, one reserved. */
INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, CHECKOUT, PRICE, ST_TAKE, ITOGO,
                    PREV_TICKET, PREV_TICKET_KOD, CUR_DAT)
WITH RECURSIVE SEATS (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM SEATS WHERE N < 5)
SELECT W.CRUISE_WORK, S.N, 1, 2 + MOD(W.CRUISE + 6 * 31, 199), IIF(S.N <= 4, W.CRUISE_WORK * 10 + S.N, NULL),
       IIF(S.N <= 4, 2, NULL), 1, 100, 10, 110, IIF(S.N > 4, 1, NULL), IIF(S.N > 4, 12, NULL), W.DAT - 1
FROM CRUISE_WORK W CROSS JOIN SEATS S;
COMMIT;

/* A passenger moved off one sheet in 25. */
INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT)
SELECT T.TICKET, T.CRUISE_WORK, T.CRUISE_WORK, T.SEAT, T.SEAT
FROM CRUISE_WORK W JOIN TICKET T ON T.CRUISE_WORK = W.CRUISE_WORK AND T.SEAT = 1
WHERE MOD(W.CRUISE, 25) = 0;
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
