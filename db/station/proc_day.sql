/* The day's work as lists: the trips of a date with their trip sheets, the
   timetable, the buses of the routes, passenger moves and sales.

   INF_CRUISE_DAT ('date') lists, one row per trip:
   - every trip that runs on the date (the rules of TRIP_RUNS_ON and
     RET_INF_VIEW, written out in the statement) and already existed then (CUR_DAT empty or not after the
     date);
   - every trip that has a trip sheet on the date, whether or not it runs:
     a sheet with its tickets never disappears from the list.
   The sheet's columns are those of the sheet of that date; a trip without
   one shows RCRUISE_WORK 0, zero counts and what its sheet would get:
     RTIME_DEP      the sheet's departure when set, else the departure from
                    this station's stop, else the trip's TIME_DEP
     NAMEMARK_BUS   the sheet's bus model, else the trip's
     SEAT           the sheet's seats, else 0 for a transit trip and the
                    seats of the trip's bus model (CRUISE.SEAT without one)
     TRANSIT, RCLOSED, RREVERSE, RBAGGAGE_FIX   "T" or "F"
     INF_TRANSIT    "*****" for a trip that ends at this station and is not
                    sold for the return trip (it gets no sheet); for a
                    transit trip "ТРАНЗИТ" once received (its sheet has
                    seats), "транзит" before; otherwise empty
     RFIRST, RLAST  stations of the first and last stop, 0 without stops
     RKOL_SEL, RKOL_BRON  the counts stored on the sheet (RET_INF_SEAT)
     RTRANS         passengers moved off the sheet (TRANSPLAN rows)
     RSEAT_FOR_SEL  seats this station sells: SEAT limited to IN_SEAT ..
                    OUT_SEAT of the trip (0 or empty: no bound), plus the
                    sheet's extra seats
     RPR            the trip's stand ("Перрон")

   INF_CRUISE: the timetable, one row per trip, the trip's columns under
   R-names with its route, carrier, model and bus names, the times at this
   station (RTIME_IN arrival, RTIME_DEP departure, empty when 00:00 or when
   the trip does not stop here; RTIME_DEP falls back to the trip's
   TIME_DEP), RTIME_ARR at the last stop, RTIME_DEP_BEGIN at the first, and
   RTIME_SORT = the departure here, else the arrival here, else the
   departure from the first stop.

   INF_SEL_TICKET ('from', 'to', station = 0): the sales of the days, by
   the ticket's sale date (CUR_DAT), with their returns. A sale is a row
   with a receipt (CHECK_INF > 0), a ticket entered by hand
   (INF_TICKET = 1), or a row with a seller that is neither a reservation
   nor a blocked seat. A station other than 0 keeps the tickets sold on
   behalf of that station (TICKET.STATION). */

CREATE OR ALTER VIEW INF_CRUISE (
  RCRUISE, RNOMER, RROUTE, RNROUTE, RCARRIER, RNCARRIER, RMARK_BUS, RNMARK_BUS, RSEAT, RBUS, RNBUS,
  RVID, RVID_PERIOD, RPERIOD, RINDAT, ROUTDAT, RANNUALLY, RIN_M, RIN_D, ROUT_M, ROUT_D,
  RTIME_IN, RTIME_DEP, RTIME_ARR, RTIME_DEP_BEGIN, RTIME_SORT, RFIRST, RLAST,
  RTRANSIT, RCALC_TARIF, RIN_SEAT, ROUT_SEAT, RIN_BRON, ROUT_BRON, RKOD_BRON, RPREV_TICKET_FIO,
  RPL, RPR, RREVERSE, RCLOSED, RCH, RST_TAKE, RKOMISSION, RBAGGAGE, RRET_PRICE,
  RST_TAKE_FIX, RKOMISSION_FIX, RBAGGAGE_FIX, RCUR_DAT)
AS
SELECT X.CRUISE, X.NOMER, X.ROUTE, X.NROUTE, X.CARRIER, X.NCARRIER, X.MARK_BUS, X.NMARK_BUS, X.SEAT,
       X.BUS, X.NBUS, X.VID, X.VID_PERIOD, X.PERIOD, X.INDAT, X.OUTDAT, X.ANNUALLY,
       X.IN_M, X.IN_D, X.OUT_M, X.OUT_D,
       X.TIME_IN, COALESCE(X.OWN_DEP, X.TIME_DEP), COALESCE(X.LAST_IN, X.TIME_ARR),
       COALESCE(X.FIRST_OUT, X.TIME_DEP),
       COALESCE(X.OWN_DEP, X.TIME_IN, X.FIRST_OUT, X.TIME_DEP),
       X.FIRST_ST, X.LAST_ST,
       X.TRANSIT, X.CALC_TARIF, X.IN_SEAT, X.OUT_SEAT, X.IN_BRON, X.OUT_BRON, X.KOD_BRON,
       X.PREV_TICKET_FIO, X.PL, X.PR, X.REVERSE, X.CLOSED, X.CH, X.ST_TAKE, X.KOMISSION, X.BAGGAGE,
       X.RET_PRICE, X.ST_TAKE_FIX, X.KOMISSION_FIX, X.BAGGAGE_FIX, X.CUR_DAT
FROM (
  SELECT C.*, R.NAME AS NROUTE, K.NAME AS NCARRIER, M.NAME AS NMARK_BUS, B.NOMER AS NBUS,
         (SELECT FIRST 1 NULLIF(T.IN_TIME, TIME '00:00') FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY
          WHERE S.CRUISE = C.CRUISE AND S.STATION = (SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING))
           AS TIME_IN,
         (SELECT FIRST 1 NULLIF(T.OUT_TIME, TIME '00:00') FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY
          WHERE S.CRUISE = C.CRUISE AND S.STATION = (SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING))
           AS OWN_DEP,
         (SELECT FIRST 1 NULLIF(T.OUT_TIME, TIME '00:00') FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY
          WHERE S.CRUISE = C.CRUISE AND S.PARENT = 0) AS FIRST_OUT,
         (SELECT FIRST 1 NULLIF(T.IN_TIME, TIME '00:00') FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY
          WHERE S.CRUISE = C.CRUISE AND S.CHILDREN = 0) AS LAST_IN,
         COALESCE((SELECT FIRST 1 S.STATION FROM STAY S WHERE S.CRUISE = C.CRUISE AND S.PARENT = 0), 0)
           AS FIRST_ST,
         COALESCE((SELECT FIRST 1 S.STATION FROM STAY S WHERE S.CRUISE = C.CRUISE AND S.CHILDREN = 0), 0)
           AS LAST_ST
  FROM CRUISE C
  LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE
  LEFT JOIN CARRIER K ON K.CARRIER = C.CARRIER
  LEFT JOIN MARK_BUS M ON M.MARK_BUS = C.MARK_BUS
  LEFT JOIN BUS B ON B.BUS = C.BUS
) X;

/* Buses assigned to routes, with the route's official number to filter on. */
CREATE OR ALTER VIEW INF_ROUTE_BUS (
  RROUTE_BUS, RROUTE, RNOMER_MNST, RBUS, RNOMER, RMARK_BUS, RNMARK_BUS, RSEAT,
  RCARRIER, RNCARRIER, RCARRIER_REP)
AS
SELECT RB.ROUTE_BUS, RB.ROUTE, COALESCE(RB.NOMER_MNST, R.NOMER_MNST), RB.BUS,
       COALESCE(B.NOMER, RB.NOMER), B.MARK_BUS, COALESCE(M.NAME, B.NMARK_BUS), COALESCE(B.SEAT, M.SEAT),
       B.CARRIER, K.NAME, COALESCE(B.CARRIER_REP, K.KOD_REP)
FROM ROUTE_BUS RB
LEFT JOIN ROUTE R ON R.ROUTE = RB.ROUTE
LEFT JOIN BUS B ON B.BUS = RB.BUS
LEFT JOIN MARK_BUS M ON M.MARK_BUS = B.MARK_BUS
LEFT JOIN CARRIER K ON K.CARRIER = B.CARRIER;

/* Passenger moves: the sheet a ticket was moved to (RCRUISE_WORK, its trip,
   number and date, the new seat RSEAT) and the sheet it left
   (RL_CRUISE_WORK, RNOMER_OLD, RDAT_OLD, RSEAT_OLD). */
CREATE OR ALTER VIEW INF_TRANS_TICKET (
  RTRANSPLAN, RTICKET, RCRUISE_WORK, RL_CRUISE_WORK, RSEAT, RSEAT_OLD, RCRUISE, RNOMER, RDAT,
  RCRUISE_OLD, RNOMER_OLD, RDAT_OLD, RCHECK_INF, RTO_ST, RNTO_ST, RDAT_TRANS)
AS
SELECT P.TRANSPLAN, P.TICKET, P.CRUISE_WORK, P.L_CRUISE_WORK, P.NEW_SEAT, P.OLD_SEAT,
       W.CRUISE, C.NOMER, W.DAT, WO.CRUISE, CO.NOMER, WO.DAT, T.CHECK_INF, T.TO_ST, S.NAME, P.DAT
FROM TRANSPLAN P
LEFT JOIN TICKET T ON T.TICKET = P.TICKET
LEFT JOIN CRUISE_WORK W ON W.CRUISE_WORK = P.CRUISE_WORK
LEFT JOIN CRUISE C ON C.CRUISE = W.CRUISE
LEFT JOIN CRUISE_WORK WO ON WO.CRUISE_WORK = P.L_CRUISE_WORK
LEFT JOIN CRUISE CO ON CO.CRUISE = WO.CRUISE
LEFT JOIN STATION S ON S.STATION = T.TO_ST;

SET TERM ^ ;

CREATE OR ALTER PROCEDURE INF_CRUISE_DAT (IDAT DATE)
RETURNS (
  CRUISE INTEGER, NOMER VARCHAR(15), NAMEROUTE VARCHAR(50), VID VARCHAR(3), VID_PERIOD SMALLINT,
  PERIOD VARCHAR(1024), NAMEMARK_BUS VARCHAR(30), TRANSIT VARCHAR(1), INF_TRANSIT VARCHAR(7),
  RTIME_DEP TIME, TIME_OBR TIME, STATUS VARCHAR(30), TIME_FACT TIME, INDAT DATE, OUTDAT DATE,
  SEAT SMALLINT, RFIRST INTEGER, RLAST INTEGER, RCLOSED VARCHAR(1), RKOL_SEL INTEGER,
  RCRUISE_WORK INTEGER, RTRANS INTEGER, RREVERSE VARCHAR(1), RKOL_BRON INTEGER, RPR SMALLINT,
  RBAGGAGE_FIX VARCHAR(1), RIN_SEAT INTEGER, ROUT_SEAT INTEGER, RSEAT_FOR_SEL INTEGER)
AS
DECLARE OWN INTEGER;
DECLARE DOP_DAY SMALLINT;
DECLARE D SMALLINT;
DECLARE MD INTEGER;
DECLARE WEEK_DAY VARCHAR(3);
DECLARE DATE_ITEM VARCHAR(12);
DECLARE DOP_SEAT INTEGER;
DECLARE PREV INTEGER = -1;
BEGIN
  OWN = (SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING);
  /* Most dates have no cancelled or added runs at all: then no trip needs
     to look for its own. */
  DOP_DAY = IIF(EXISTS(SELECT 1 FROM CRUISE_DOP WHERE DAT_INF = :IDAT AND KOD IN (1, 3)), 1, 0);
  /* What the periodicity codes ask of the date, once. */
  D = EXTRACT(DAY FROM IDAT);
  MD = EXTRACT(MONTH FROM IDAT) * 100 + D;
  WEEK_DAY = ',' || DECODE(EXTRACT(WEEKDAY FROM IDAT), 0, 7, EXTRACT(WEEKDAY FROM IDAT)) || ',';
  DATE_ITEM = '#' || LPAD(D, 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM IDAT), 2, '0') || '.'
              || EXTRACT(YEAR FROM IDAT) || '#';
  /* One statement: the trips of the list are chosen first, then joined to
     their route, model and first and last stop. Whether a trip runs is the
     rule of TRIP_RUNS_ON (proc_periodicity.sql) written out in the
     statement: a function call for every trip costs more than the rest of
     its row. The trip's cancelled or added run of the date is looked up
     only on a date that has any.
     The departure from this station (CRUISE.TIME_DEP_ST) and the moves off
     a sheet (CRUISE_WORK.KOL_TRANS) are stored by triggers (derived.sql),
     not looked up for every row. A broken stop chain with several first or
     last stops repeats a trip in consecutive rows: the repeats are
     skipped. */
  FOR SELECT C.CRUISE, C.NOMER, R.NAME, C.VID, C.VID_PERIOD, C.PERIOD,
             IIF(C.WMARK_BUS IS NULL, M.NAME, C.NMARK_BUS),
             IIF(COALESCE(C.WTRANSIT, C.TRANSIT) = 'T', 'T', 'F'),
             COALESCE(C.WTIME_DEP, C.TIME_DEP_ST, NULLIF(C.TIME_DEP, TIME '00:00')),
             C.TIME_OBR, C.STATUS, C.TIME_DEP_FACT, C.INDAT, C.OUTDAT,
             IIF(C.CRUISE_WORK IS NOT NULL, C.WSEAT, IIF(C.TRANSIT = 'T', 0, COALESCE(M.SEAT, C.SEAT))),
             CASE WHEN L.STATION = :OWN AND C.REVERSE IS DISTINCT FROM 'T' THEN CAST('*****' AS VARCHAR(7))
                  WHEN COALESCE(C.WTRANSIT, C.TRANSIT) = 'T'
                    THEN CAST(IIF(C.WSEAT > 0, 'ТРАНЗИТ', 'транзит') AS VARCHAR(7))
             END,
             COALESCE(F.STATION, 0), COALESCE(L.STATION, 0),
             IIF(C.CLOSED = 'T', 'T', 'F'), COALESCE(C.TICKET_SEL, 0), COALESCE(C.CRUISE_WORK, 0),
             COALESCE(C.KOL_TRANS, 0),
             IIF(C.REVERSE = 'T', 'T', 'F'), COALESCE(C.TICKET_BRON, 0), C.PR,
             IIF(C.BAGGAGE_FIX = 'T', 'T', 'F'), C.IN_SEAT, C.OUT_SEAT, C.DOP_SEAT
        FROM (
          /* the trips of the list, before anything is looked up for them */
          SELECT T.CRUISE, T.NOMER, T.ROUTE, T.VID, T.VID_PERIOD, T.PERIOD, T.INDAT, T.OUTDAT, T.MARK_BUS,
                 T.SEAT, T.TRANSIT, T.REVERSE, T.PR, T.BAGGAGE_FIX, T.IN_SEAT, T.OUT_SEAT, T.TIME_DEP, T.TIME_DEP_ST,
                 W.CRUISE_WORK, W.MARK_BUS AS WMARK_BUS, W.NMARK_BUS, W.TRANSIT AS WTRANSIT,
                 NULLIF(W.TIME_DEP, TIME '00:00') AS WTIME_DEP, W.TIME_OBR, W.STATUS, W.TIME_DEP_FACT,
                 W.SEAT AS WSEAT, W.CLOSED, W.TICKET_SEL, W.TICKET_BRON, W.DOP_SEAT, W.KOL_TRANS
          FROM CRUISE T
          LEFT JOIN CRUISE_WORK W ON W.CRUISE = T.CRUISE AND W.DAT = :IDAT
          WHERE W.CRUISE_WORK IS NOT NULL
             OR (T.VID_PERIOD IS NOT NULL AND (T.CUR_DAT IS NULL OR T.CUR_DAT <= :IDAT)
                 AND (T.INDAT IS NULL OR T.INDAT <= :IDAT) AND (T.OUTDAT IS NULL OR T.OUTDAT >= :IDAT)
                 AND CASE (IIF(:DOP_DAY = 0, NULL,
                               (SELECT MIN(X.KOD) FROM CRUISE_DOP X
                                WHERE X.CRUISE = T.CRUISE AND X.DAT_INF = :IDAT AND X.KOD IN (1, 3))))
                       /* a cancelled run, or an added one (a cancelled run wins) */
                       WHEN 1 THEN 0
                       WHEN 3 THEN 1
                       ELSE CASE
                       /* outside the season */
                       WHEN T.ANNUALLY = 'T'
                            AND IIF(COALESCE(T.IN_M, 1) * 100 + COALESCE(T.IN_D, 1)
                                      <= COALESCE(T.OUT_M, 12) * 100
                                         + COALESCE(T.OUT_D, DECODE(COALESCE(T.OUT_M, 12), 2, 29, 4, 30, 6, 30,
                                                                    9, 30, 11, 30, 31)),
                                    :MD BETWEEN COALESCE(T.IN_M, 1) * 100 + COALESCE(T.IN_D, 1)
                                            AND COALESCE(T.OUT_M, 12) * 100
                                                + COALESCE(T.OUT_D, DECODE(COALESCE(T.OUT_M, 12), 2, 29, 4, 30,
                                                                           6, 30, 9, 30, 11, 30, 31)),
                                    :MD >= COALESCE(T.IN_M, 1) * 100 + COALESCE(T.IN_D, 1)
                                      OR :MD <= COALESCE(T.OUT_M, 12) * 100
                                                + COALESCE(T.OUT_D, DECODE(COALESCE(T.OUT_M, 12), 2, 29, 4, 30,
                                                                           6, 30, 9, 30, 11, 30, 31)))
                                IS NOT TRUE
                         THEN 0
                       WHEN T.VID_PERIOD = 0 THEN 1
                       WHEN :IDAT IS NULL THEN 0
                       WHEN T.VID_PERIOD = 6 THEN IIF(MOD(:D, 2) = 1 AND :D <> 31, 1, 0)
                       WHEN T.VID_PERIOD = 7 THEN IIF(MOD(:D, 2) = 0, 1, 0)
                       WHEN T.VID_PERIOD = 13 THEN IIF(MOD(:D, 2) = 1 AND :D <> 1, 1, 0)
                       WHEN T.VID_PERIOD = 14 THEN IIF(MOD(:D, 2) = 1, 1, 0)
                       WHEN T.VID_PERIOD = 2 THEN
                         IIF(POSITION(:WEEK_DAY IN ',' || REPLACE(COALESCE(T.PERIOD, ''), ' ', '') || ',') > 0, 1, 0)
                       WHEN T.VID_PERIOD = 3 THEN
                         IIF(POSITION(:WEEK_DAY IN ',' || REPLACE(COALESCE(T.PERIOD, ''), ' ', '') || ',') > 0, 0, 1)
                       WHEN T.VID_PERIOD = 10 THEN
                         IIF(POSITION(:DATE_ITEM IN '#' || REPLACE(COALESCE(T.PERIOD, ''), ' ', '') || '#') > 0, 1, 0)
                       /* every fourth odd (even) day of the month, in the series of
                          the start day or of the day after it */
                       WHEN T.VID_PERIOD = 8 THEN
                         IIF(MOD(:D, 2) = 1 AND :D <> 31
                             AND MOD(:D - COALESCE(EXTRACT(DAY FROM COALESCE(T.INDAT, T.CUR_DAT)), 1)
                                     - 1 + MOD(COALESCE(EXTRACT(DAY FROM COALESCE(T.INDAT, T.CUR_DAT)), 1), 2)
                                     + 32, 4) = 0, 1, 0)
                       WHEN T.VID_PERIOD = 9 THEN
                         IIF(MOD(:D, 2) = 0
                             AND MOD(:D - COALESCE(EXTRACT(DAY FROM COALESCE(T.INDAT, T.CUR_DAT)), 2)
                                     - MOD(COALESCE(EXTRACT(DAY FROM COALESCE(T.INDAT, T.CUR_DAT)), 2), 2)
                                     + 32, 4) = 0, 1, 0)
                       /* day counts from the start date */
                       WHEN T.VID_PERIOD = 1 THEN
                         IIF(MOD(MOD(:IDAT - COALESCE(T.INDAT, T.CUR_DAT, DATE '2000-01-01'), 2) + 2, 2) = 0, 1, 0)
                       WHEN T.VID_PERIOD = 4 THEN
                         IIF(MOD(MOD(:IDAT - COALESCE(T.INDAT, T.CUR_DAT, DATE '2000-01-01'), 4) + 4, 4) = 0, 1, 0)
                       WHEN T.VID_PERIOD = 11 THEN
                         IIF(MOD(MOD(:IDAT - COALESCE(T.INDAT, T.CUR_DAT, DATE '2000-01-01'), 3) + 3, 3) = 0, 1, 0)
                       WHEN T.VID_PERIOD = 12 THEN
                         IIF(MOD(MOD(:IDAT - COALESCE(T.INDAT, T.CUR_DAT, DATE '2000-01-01'), 3) + 3, 3) < 2, 1, 0)
                       ELSE 0
                     END
                     END = 1)) C
        LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE
        /* the trip's model, for a trip without a sheet or a sheet without one */
        LEFT JOIN MARK_BUS M ON M.MARK_BUS = IIF(C.WMARK_BUS IS NULL, C.MARK_BUS, NULL)
        LEFT JOIN STAY F ON F.CRUISE = C.CRUISE AND F.PARENT = 0
        LEFT JOIN STAY L ON L.CRUISE = C.CRUISE AND L.CHILDREN = 0
        INTO CRUISE, NOMER, NAMEROUTE, VID, VID_PERIOD, PERIOD,
             NAMEMARK_BUS, TRANSIT, RTIME_DEP,
             TIME_OBR, STATUS, TIME_FACT, INDAT, OUTDAT,
             SEAT, INF_TRANSIT, RFIRST, RLAST,
             RCLOSED, RKOL_SEL, RCRUISE_WORK,
             RTRANS,
             RREVERSE, RKOL_BRON, RPR,
             RBAGGAGE_FIX, RIN_SEAT, ROUT_SEAT, DOP_SEAT
  DO
  BEGIN
    IF (CRUISE <> PREV) THEN
    BEGIN
      /* seats IN_SEAT .. OUT_SEAT of SEAT (0 or empty: no bound), plus the
         sheet's extra seats */
      RSEAT_FOR_SEL = MAXVALUE(IIF(ROUT_SEAT > 0 AND ROUT_SEAT < SEAT, ROUT_SEAT, COALESCE(SEAT, 0))
                               - IIF(RIN_SEAT > 1, RIN_SEAT, 1) + 1, 0)
                      + COALESCE(DOP_SEAT, 0);
      SUSPEND;
    END
    PREV = CRUISE;
  END
END^

CREATE OR ALTER PROCEDURE INF_SEL_TICKET (IDAT_FROM DATE, IDAT_TO DATE, ISTATION INTEGER = 0)
RETURNS (
  RTICKET INTEGER, RDAT_TIME TIMESTAMP, RCUR_DAT DATE, RCRUISE_WORK INTEGER, RCRUISE INTEGER,
  RNOMER VARCHAR(15), RROUTE INTEGER, RDAT_OUT DATE, RTIME_DEP TIME, RSEAT INTEGER,
  RFROM_ST INTEGER, RTO_ST INTEGER, RPRICE NUMERIC(15,2), RST_TAKE NUMERIC(15,2),
  RKOMISSION NUMERIC(15,2), RPRICE_BAG NUMERIC(15,2), RITOGO NUMERIC(15,2),
  RCASHIER INTEGER, RCHECKOUT INTEGER, RCHECK_INF INTEGER, RZ_OTCH INTEGER,
  RTERMINAL INTEGER, RINF_TICKET INTEGER, RSTATION INTEGER,
  RRET_TICKET INTEGER, RRET_TICKET_STATUS INTEGER, RRET_DAT TIMESTAMP)
AS
BEGIN
  FOR SELECT T.TICKET, T.DAT, T.CUR_DAT, T.CRUISE_WORK, W.CRUISE, COALESCE(C.NOMER, T.NOMER_CRUISE),
             C.ROUTE, COALESCE(W.DAT, T.DAT_CW),
             COALESCE(T.TIME_DEPT, NULLIF(W.TIME_DEP, TIME '00:00'), C.TIME_DEP), T.SEAT,
             T.FROM_ST, T.TO_ST, T.PRICE, T.ST_TAKE, T.KOMISSION, T.PRICE_BAG, T.ITOGO,
             T.CASHIER, T.CHECKOUT, T.CHECK_INF, T.Z_OTCH, T.TERMINAL, T.INF_TICKET, T.STATION,
             NULLIF(T.RET_TICKET, 0), T.RET_TICKET_STATUS, COALESCE(RT.DAT, T.DAT_RET)
        FROM TICKET T
        LEFT JOIN CRUISE_WORK W ON W.CRUISE_WORK = T.CRUISE_WORK
        LEFT JOIN CRUISE C ON C.CRUISE = W.CRUISE
        LEFT JOIN RET_TICKET RT ON RT.RET_TICKET = T.RET_TICKET
        WHERE T.CUR_DAT BETWEEN :IDAT_FROM AND :IDAT_TO
          AND (T.CHECK_INF > 0 OR T.INF_TICKET = 1
               OR (T.CASHIER > 0 AND COALESCE(T.PREV_TICKET, 0) <= 0 AND COALESCE(T.PREV_TICKET_KOD, 0) <= 0
                   AND (T.BLK IS NULL OR T.BLK <> 'T')))
          AND (COALESCE(:ISTATION, 0) = 0 OR T.STATION = :ISTATION)
        ORDER BY T.DAT, T.TICKET
        INTO RTICKET, RDAT_TIME, RCUR_DAT, RCRUISE_WORK, RCRUISE, RNOMER,
             RROUTE, RDAT_OUT,
             RTIME_DEP, RSEAT,
             RFROM_ST, RTO_ST, RPRICE, RST_TAKE, RKOMISSION, RPRICE_BAG, RITOGO,
             RCASHIER, RCHECKOUT, RCHECK_INF, RZ_OTCH, RTERMINAL, RINF_TICKET, RSTATION,
             RRET_TICKET, RRET_TICKET_STATUS, RRET_DAT
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
