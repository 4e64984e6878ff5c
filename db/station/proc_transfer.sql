/* Passenger transfer: the tickets of a trip sheet that may be moved to
   another sheet.

   INF_TICKET lists the live sold tickets of a sheet: on a seat (SEAT > 0),
   not returned, not a blocked seat (BLK 'T') and not an unpaid reservation
   (a reservation with a receipt counts as sold). RL_CRUISE_WORK is the
   sheet the ticket was moved from, NULL when it was never moved or was
   moved back (the column holds 0 after an undo in older data; both read as
   "not moved"). */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE INF_TICKET (ICRUISE_WORK INTEGER)
RETURNS (
  RTICKET INTEGER, RSEAT INTEGER, RCHECK_INF INTEGER, RFROM_ST INTEGER, RTO_ST INTEGER,
  RNST VARCHAR(100), RNSTATION VARCHAR(100), RPRICE NUMERIC(15,2), RBAG SMALLINT,
  RL_CRUISE_WORK INTEGER)
AS
BEGIN
  FOR SELECT T.TICKET, T.SEAT, T.CHECK_INF, T.FROM_ST, T.TO_ST, D.NAME,
             COALESCE(S.NAME, F.NAME), T.PRICE, T.BAGGAGE, NULLIF(T.L_CRUISE_WORK, 0)
        FROM TICKET T
        LEFT JOIN STATION D ON D.STATION = T.TO_ST
        LEFT JOIN STATION S ON S.STATION = T.STATION
        LEFT JOIN STATION F ON F.STATION = T.FROM_ST
        WHERE T.CRUISE_WORK = :ICRUISE_WORK
          AND T.SEAT > 0
          AND COALESCE(T.RET_TICKET, 0) = 0
          AND COALESCE(T.BLK, 'F') <> 'T'
          AND ((COALESCE(T.PREV_TICKET, 0) <= 0 AND COALESCE(T.PREV_TICKET_KOD, 0) <= 0) OR T.CHECK_INF > 0)
        ORDER BY T.SEAT, T.TICKET
        INTO RTICKET, RSEAT, RCHECK_INF, RFROM_ST, RTO_ST, RNST, RNSTATION, RPRICE, RBAG, RL_CRUISE_WORK
  DO
    SUSPEND;
END^

SET TERM ; ^
