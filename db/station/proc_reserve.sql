/* Seat reservations.

   The trips to a destination (RET_CRUISE_ST) are in proc_ret_cruise_st.sql,
   shared with the trip list.

   INF_BRON_TICKET: live reservations (PREV_TICKET above 0, not sold, not
   returned), released ones too (SEAT below -499), with their trip and names.

   RELEASE_EXPIRED_PREV (moment, cashier, desk): releases every reservation
   whose release time has come, exactly as a dispatcher releases one (the
   seat moved to -500 - seat, a REPORT_ER row of KOD 1). Release times, from
   the departure of the trip sheet (its date at the ticket's departure time,
   else the sheet's, else the trip's):
     1  one hour before;      2  fifteen minutes before;
     4  one day before;       6  at 00: midnight starting the departure day;
     3, 5, 7 and others       never.
   Seats are taken by ascending sheet and seat; each sheet touched gets its
   counts stored again (RET_INF_SEAT). ROWS_DONE is how many went. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE RELEASE_EXPIRED_PREV (INOW TIMESTAMP, ICASHIER INTEGER, ICHECKOUT INTEGER)
RETURNS (ROWS_DONE INTEGER)
AS
DECLARE TICKET_KEY INTEGER;
DECLARE SEAT_NO INTEGER;
DECLARE KIND SMALLINT;
DECLARE DEP TIMESTAMP;
DECLARE DUE TIMESTAMP;
DECLARE SHEET INTEGER;
DECLARE DONE_SHEET INTEGER = 0;
DECLARE N_SEL INTEGER;
DECLARE N_BRON INTEGER;
BEGIN
  ROWS_DONE = 0;
  FOR SELECT T.CRUISE_WORK, T.TICKET, T.SEAT, T.PREV_TICKET,
             DATEADD(DATEDIFF(SECOND FROM TIME '00:00' TO COALESCE(NULLIF(T.TIME_DEPT, TIME '00:00'),
                                                                   NULLIF(W.TIME_DEP, TIME '00:00'),
                                                                   C.TIME_DEP, TIME '00:00'))
                     SECOND TO CAST(W.DAT AS TIMESTAMP))
        FROM TICKET T
        JOIN CRUISE_WORK W ON W.CRUISE_WORK = T.CRUISE_WORK
        LEFT JOIN CRUISE C ON C.CRUISE = W.CRUISE
        WHERE T.SEAT > 0 AND T.PREV_TICKET IN (1, 2, 4, 6)
          AND COALESCE(T.RET_TICKET, 0) = 0 AND COALESCE(T.CHECK_INF, 0) <= 0
          AND (T.BLK IS NULL OR T.BLK <> 'T')
          AND W.DAT <= CAST(:INOW AS DATE) + 1
        ORDER BY T.CRUISE_WORK, T.SEAT, T.TICKET
        INTO SHEET, TICKET_KEY, SEAT_NO, KIND, DEP
  DO
  BEGIN
    IF (DONE_SHEET <> 0 AND DONE_SHEET <> SHEET) THEN
    BEGIN
      EXECUTE PROCEDURE RET_INF_SEAT(:DONE_SHEET, 1) RETURNING_VALUES :N_SEL, :N_BRON;
      DONE_SHEET = 0;
    END
    DUE = CASE KIND
            WHEN 1 THEN DATEADD(-60 MINUTE TO DEP)
            WHEN 2 THEN DATEADD(-15 MINUTE TO DEP)
            WHEN 4 THEN DATEADD(-1 DAY TO DEP)
            ELSE CAST(CAST(DEP AS DATE) AS TIMESTAMP)
          END;
    IF (INOW >= DUE) THEN
    BEGIN
      UPDATE TICKET SET SEAT = (-500 - SEAT) WHERE TICKET = :TICKET_KEY AND SEAT > 0;
      IF (ROW_COUNT > 0) THEN
      BEGIN
        INSERT INTO REPORT_ER (CASHIER, CHECKOUT, CHECK_INF, INF, TICKET, KOD)
          VALUES (:ICASHIER, :ICHECKOUT, -1, 'Место ' || :SEAT_NO, :TICKET_KEY, 1);
        ROWS_DONE = ROWS_DONE + 1;
        DONE_SHEET = SHEET;
      END
    END
  END
  IF (DONE_SHEET <> 0) THEN
    EXECUTE PROCEDURE RET_INF_SEAT(:DONE_SHEET, 1) RETURNING_VALUES :N_SEL, :N_BRON;
  SUSPEND;
END^

SET TERM ; ^

CREATE OR ALTER VIEW INF_BRON_TICKET (
  RTICKET, RDAT, RSEAT, RFROM_ST, RTO_ST, RCRUISE_WORK, RPREV_TICKET_KOD, RPREV_TICKET, RPREV_TICKET_FIO,
  RNFROM_ST, RNTO_ST, RCLOSED, RCRUISE, RDAT_OUT, RROUTE, RNOMER, RNROUTE, RDISP, RNDISP, RTIME_DEP)
AS
SELECT T.TICKET, T.DAT, T.SEAT, T.FROM_ST, T.TO_ST, T.CRUISE_WORK, T.PREV_TICKET_KOD, T.PREV_TICKET,
       T.PREV_TICKET_FIO, F.NAME, D.NAME, W.CLOSED, W.CRUISE, W.DAT, C.ROUTE, C.NOMER, R.NAME, T.DISP, K.NAME,
       COALESCE(NULLIF(T.TIME_DEPT, TIME '00:00'), NULLIF(W.TIME_DEP, TIME '00:00'), C.TIME_DEP)
FROM TICKET T
JOIN CRUISE_WORK W ON W.CRUISE_WORK = T.CRUISE_WORK
LEFT JOIN CRUISE C ON C.CRUISE = W.CRUISE
LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE
LEFT JOIN STATION F ON F.STATION = T.FROM_ST
LEFT JOIN STATION D ON D.STATION = T.TO_ST
LEFT JOIN CASHIER K ON K.CASHIER = T.DISP
WHERE T.PREV_TICKET > 0 AND COALESCE(T.CHECK_INF, 0) <= 0 AND COALESCE(T.RET_TICKET, 0) = 0
  AND (T.BLK IS NULL OR T.BLK <> 'T');

COMMIT;
