/* Which dates a trip runs on.

   RET_INF_VIEW (ICRUISE, ICURDAT) -> RRET = 1 when the trip runs on the
   date, else 0, through TRIP_RUNS_ON. The day list (INF_CRUISE_DAT) applies
   the same rules written out in its statement, since a function call per
   trip costs more than the rest of the list's row: a change of the rules
   is made in both (a test compares the two on every date of sixteen
   months for every case of the rules).
   The rules, in the order they are applied:

   1. VID_PERIOD NULL: the trip is cancelled and never runs, whatever else
      is set.
   2. A date before INDAT or after OUTDAT (either may be NULL: no bound)
      is outside the service: no run, additional dates included.
   3. A CRUISE_DOP row with KOD 1 on the date: no run. A cancelled date wins
      over an additional date of the same day.
   4. A CRUISE_DOP row with KOD 3 on the date: the trip runs, whatever its
      code and season say.
   5. ANNUALLY = 'T' and the date outside the season: no run.
   6. Otherwise the periodicity code decides:

   Code  Caption                             Runs on
   ----  ----------------------------------  ------------------------------------------
   0     Ежедневно                           every day
   1     Через день                          every other day: n = 0, 2, 4, ...
   2     По указанным дням                   the week days listed in PERIOD
                                             ("1,3,5"; 1 = Monday ... 7 = Sunday);
                                             an empty list: never
   3     Кроме указанных дней                the week days not listed in PERIOD;
                                             an empty list: every day
   4     Через 4 дня                         every fourth day: n = 0, 4, 8, ...
   5     Дополнительный                      only its additional dates (rule 4)
   6     По нечетным(кроме 31)               odd days of the month except the 31st
   7     По четным                           even days of the month
   8     Через 4 дня по нечетным(кроме 31)   every fourth odd day, counted afresh in
                                             every month: days 1, 5, 9, ..., 29, or
                                             days 3, 7, 11, ..., 27 (never the 31st);
                                             the series is the one of the start
                                             day, or of the day after it when the
                                             start day is even
   9     Через 4 дня по четным               every fourth even day, counted afresh
                                             in every month: days 2, 6, ..., 30, or
                                             days 4, 8, ..., 28; the series of the
                                             start day, or of the day after it when
                                             the start day is odd
   10    По указанным датам                  the dates listed in PERIOD as
                                             dd.mm.yyyy separated by "#" (blanks
                                             are ignored)
   11    Каждый 3 день                       every third day: n = 0, 3, 6, ...
   12    2 дня через 1                       two days on, one day off:
                                             n mod 3 = 0 or 1
   13    По нечетным(кроме 1)                odd days of the month except the 1st
   14    По нечетным                         odd days of the month
   other                                     never

   The start date is INDAT; when it is empty, the date the trip was created
   (CUR_DAT); when both are empty, 01.01.2000. n is the number of days from
   the start date to the date; the day counts run on across months and
   years (codes 1, 4, 11, 12), the month-day series of codes 8 and 9 restart
   every month.

   Season (ANNUALLY = 'T'): from IN_D.IN_M to OUT_D.OUT_M of every year,
   both bounds included. A missing start month or day is 1, a missing end
   month 12, a missing end day the last day of the end month with February
   counted as 29 days. Bounds compare as month and day, so 29.02 in a
   common year falls between 28.02 and 01.03: a season ending 29.02 ends on
   28.02 and one starting 29.02 starts on 01.03. A start later than the end
   (01.11-31.03) is a season across the new year: from the start to 31.12
   and from 01.01 to the end.

   Whether the trip already existed on the date (CUR_DAT) is the caller's
   question, as is whether a trip sheet exists. */

SET TERM ^ ;

/* -1: the trip is not seasonal; 1: the date is inside its season; 0: outside. */
CREATE OR ALTER FUNCTION TRIP_SEASON (
  IANNUALLY VARCHAR(1), IIN_M SMALLINT, IIN_D SMALLINT, IOUT_M SMALLINT, IOUT_D SMALLINT, IDAT DATE)
RETURNS SMALLINT DETERMINISTIC
AS
DECLARE MD INTEGER;
DECLARE S INTEGER;
DECLARE E INTEGER;
DECLARE EM INTEGER;
BEGIN
  IF (IANNUALLY IS DISTINCT FROM 'T') THEN RETURN -1;
  MD = EXTRACT(MONTH FROM IDAT) * 100 + EXTRACT(DAY FROM IDAT);
  S = COALESCE(IIN_M, 1) * 100 + COALESCE(IIN_D, 1);
  EM = COALESCE(IOUT_M, 12);
  E = EM * 100 + COALESCE(IOUT_D, DECODE(EM, 2, 29, 4, 30, 6, 30, 9, 30, 11, 30, 31));
  IF (S <= E) THEN
    RETURN IIF(MD BETWEEN S AND E, 1, 0);
  RETURN IIF(MD >= S OR MD <= E, 1, 0);
END^

/* The rules above on values already read: the trip's columns, the start
   date of its day counts, and IDOP, the smallest KOD of its KOD 1 / KOD 3
   rows on the date (NULL when it has none). 1: runs; 0: does not. */
CREATE OR ALTER FUNCTION TRIP_RUNS_ON (
  IVID_PERIOD SMALLINT, IPERIOD VARCHAR(1024), IINDAT DATE, IOUTDAT DATE, ISTART DATE,
  IANNUALLY VARCHAR(1), IIN_M SMALLINT, IIN_D SMALLINT, IOUT_M SMALLINT, IOUT_D SMALLINT,
  IDOP SMALLINT, IDAT DATE)
RETURNS SMALLINT DETERMINISTIC
AS
DECLARE N INTEGER;
DECLARE D INTEGER;
DECLARE W INTEGER;
DECLARE A INTEGER;
DECLARE LIST VARCHAR(1030);
BEGIN
  IF (IVID_PERIOD IS NULL OR IDAT IS NULL) THEN RETURN 0;
  IF (IDAT < IINDAT OR IDAT > IOUTDAT) THEN RETURN 0;
  IF (IDOP = 1) THEN RETURN 0;
  IF (IDOP = 3) THEN RETURN 1;
  IF (IANNUALLY = 'T') THEN
    IF (TRIP_SEASON(IANNUALLY, IIN_M, IIN_D, IOUT_M, IOUT_D, IDAT) = 0) THEN RETURN 0;

  IF (IVID_PERIOD = 0) THEN RETURN 1;

  D = EXTRACT(DAY FROM IDAT);
  IF (IVID_PERIOD = 6) THEN RETURN IIF(MOD(D, 2) = 1 AND D <> 31, 1, 0);
  IF (IVID_PERIOD = 7) THEN RETURN IIF(MOD(D, 2) = 0, 1, 0);
  IF (IVID_PERIOD = 13) THEN RETURN IIF(MOD(D, 2) = 1 AND D <> 1, 1, 0);
  IF (IVID_PERIOD = 14) THEN RETURN IIF(MOD(D, 2) = 1, 1, 0);

  IF (IVID_PERIOD IN (2, 3)) THEN
  BEGIN
    W = EXTRACT(WEEKDAY FROM IDAT);
    IF (W = 0) THEN W = 7;
    LIST = ',' || REPLACE(COALESCE(IPERIOD, ''), ' ', '') || ',';
    IF (IVID_PERIOD = 2) THEN RETURN IIF(POSITION(',' || W || ',' IN LIST) > 0, 1, 0);
    RETURN IIF(POSITION(',' || W || ',' IN LIST) > 0, 0, 1);
  END

  IF (IVID_PERIOD = 10) THEN
    RETURN IIF(POSITION('#' || LPAD(D, 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM IDAT), 2, '0') || '.'
                        || EXTRACT(YEAR FROM IDAT) || '#'
                        IN '#' || REPLACE(COALESCE(IPERIOD, ''), ' ', '') || '#') > 0, 1, 0);

  IF (IVID_PERIOD IN (8, 9)) THEN
  BEGIN
    A = COALESCE(EXTRACT(DAY FROM ISTART), IIF(IVID_PERIOD = 8, 1, 2));
    IF (IVID_PERIOD = 8) THEN
    BEGIN
      IF (MOD(A, 2) = 0) THEN A = A + 1;
      RETURN IIF(MOD(D, 2) = 1 AND D <> 31 AND MOD(D - A + 32, 4) = 0, 1, 0);
    END
    IF (MOD(A, 2) = 1) THEN A = A + 1;
    RETURN IIF(MOD(D, 2) = 0 AND MOD(D - A + 32, 4) = 0, 1, 0);
  END

  N = IDAT - COALESCE(ISTART, DATE '2000-01-01');
  IF (IVID_PERIOD = 1) THEN RETURN IIF(MOD(MOD(N, 2) + 2, 2) = 0, 1, 0);
  IF (IVID_PERIOD = 4) THEN RETURN IIF(MOD(MOD(N, 4) + 4, 4) = 0, 1, 0);
  IF (IVID_PERIOD = 11) THEN RETURN IIF(MOD(MOD(N, 3) + 3, 3) = 0, 1, 0);
  IF (IVID_PERIOD = 12) THEN RETURN IIF(MOD(MOD(N, 3) + 3, 3) < 2, 1, 0);
  RETURN 0;
END^

CREATE OR ALTER PROCEDURE RET_INF_VIEW (ICRUISE INTEGER, ICURDAT DATE)
RETURNS (RRET SMALLINT)
AS
DECLARE VID_PERIOD SMALLINT;
DECLARE PERIOD VARCHAR(1024);
DECLARE INDAT DATE;
DECLARE OUTDAT DATE;
DECLARE TRIP_START DATE;
DECLARE ANNUALLY VARCHAR(1);
DECLARE IN_M SMALLINT;
DECLARE IN_D SMALLINT;
DECLARE OUT_M SMALLINT;
DECLARE OUT_D SMALLINT;
DECLARE DOP SMALLINT;
BEGIN
  RRET = 0;
  SELECT VID_PERIOD, PERIOD, INDAT, OUTDAT, COALESCE(INDAT, CUR_DAT), ANNUALLY, IN_M, IN_D, OUT_M, OUT_D
    FROM CRUISE WHERE CRUISE = :ICRUISE
    INTO VID_PERIOD, PERIOD, INDAT, OUTDAT, TRIP_START, ANNUALLY, IN_M, IN_D, OUT_M, OUT_D;
  IF (ROW_COUNT = 0) THEN EXIT;
  DOP = (SELECT MIN(KOD) FROM CRUISE_DOP
         WHERE CRUISE = :ICRUISE AND DAT_INF = :ICURDAT AND KOD IN (1, 3));
  RRET = TRIP_RUNS_ON(VID_PERIOD, PERIOD, INDAT, OUTDAT, TRIP_START, ANNUALLY, IN_M, IN_D, OUT_M, OUT_D,
                      DOP, ICURDAT);
END^

/* RRET: -1 the trip is not seasonal (or unknown), 0 the date is outside its
   season, 1 inside (the season rules above). */
CREATE OR ALTER PROCEDURE DT_IN_SEASON (ICRUISE INTEGER, IDAT DATE)
RETURNS (RRET SMALLINT)
AS
BEGIN
  RRET = -1;
  SELECT TRIP_SEASON(ANNUALLY, IN_M, IN_D, OUT_M, OUT_D, :IDAT)
    FROM CRUISE WHERE CRUISE = :ICRUISE
    INTO RRET;
END^

SET TERM ; ^

COMMIT;
