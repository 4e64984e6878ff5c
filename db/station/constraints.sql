/* Station database: constraints and indexes that the stored procedures rely
   on (run after tables, triggers and indexes, before the procedures).

   One passenger per seat and leg.
   A seat of a trip sheet is held by a live TICKET row: SEAT > 0 and not
   returned (RET_TICKET NULL or 0). Released reservations (SEAT below -499),
   returned tickets and rows without a seat (0 or NULL: extra places,
   amount corrections) hold nothing. A live ticket holds its seat on every
   leg of the trip it covers, a leg being the stretch from one stop to the
   next, numbered by the ORD of the stop it starts at (SEAT_LEGS). So a seat
   sold from the first stop to a middle one may be sold again from that stop
   on (the legs touch), but not from the first stop again, nor from a stop
   before the middle one (the legs overlap).

   The holds are rows of SEAT_HOLD, one per sheet, seat and leg, under a plain
   primary key. The trigger TICKET_SEAT_HOLD writes them in the transaction
   that inserts or changes the ticket, and removes them when the ticket stops
   holding the seat: returned, released (SEAT moved below -499), moved to
   another seat, sheet or stop, or deleted. A hold that another live ticket
   has (committed, or being committed by another workstation, which the
   insert waits for) is refused by the key; the trigger turns that into
   E_SEAT_TAKEN, "Место N в ведомости M уже занято", and the whole statement
   (the ticket row with it) fails.

   Order: a ticket's legs are taken in ascending order; a transaction that
   takes several seats takes them by sheet, then seat (db/README.md). */

CREATE EXCEPTION E_SEAT_TAKEN 'Место @1 в ведомости @2 уже занято';
CREATE EXCEPTION E_SHEET_NOT_FOUND 'Ведомость @1 не найдена';
CREATE EXCEPTION E_SHEET_EXISTS 'Ведомость рейса @1 на @2 уже существует';
CREATE EXCEPTION E_TRIP_NOT_FOUND 'Рейс @1 не найден';

SET TERM ^ ;

/* The legs a ticket of sheet ICRUISE_WORK from IFROM_ST to ITO_ST covers,
   ascending: the ORD of every stop of the sheet's trip from the boarding
   stop up to, not including, the destination stop (the first stop of that
   station after the boarding one). A boarding station that is not a stop of
   the trip counts as its first stop, a destination that is not a stop after
   the boarding one as its last. A ticket always covers at least one leg: the
   boarding stop's (0 when the trip has no stops), so that rows on a trip
   without stops still hold their seat. */
CREATE OR ALTER PROCEDURE SEAT_LEGS (ICRUISE_WORK INTEGER, IFROM_ST INTEGER, ITO_ST INTEGER)
RETURNS (RLEG INTEGER)
AS
DECLARE CRUISE INTEGER;
DECLARE A INTEGER;
DECLARE B INTEGER;
DECLARE N INTEGER = 0;
BEGIN
  CRUISE = (SELECT CRUISE FROM CRUISE_WORK WHERE CRUISE_WORK = :ICRUISE_WORK);
  A = (SELECT MIN(ORD) FROM STAY WHERE CRUISE = :CRUISE AND STATION = :IFROM_ST);
  IF (A IS NULL) THEN
    A = (SELECT MIN(ORD) FROM STAY WHERE CRUISE = :CRUISE);
  B = (SELECT MIN(ORD) FROM STAY WHERE CRUISE = :CRUISE AND STATION = :ITO_ST AND ORD > :A);
  IF (B IS NULL) THEN
    B = (SELECT MAX(ORD) FROM STAY WHERE CRUISE = :CRUISE);
  FOR SELECT DISTINCT ORD FROM STAY
      WHERE CRUISE = :CRUISE AND ORD >= :A AND ORD < :B
      ORDER BY ORD
      INTO RLEG DO
  BEGIN
    N = N + 1;
    SUSPEND;
  END
  IF (N = 0) THEN
  BEGIN
    RLEG = COALESCE(A, 0);
    SUSPEND;
  END
END^

CREATE TRIGGER TICKET_SEAT_HOLD FOR TICKET ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE OLD_HELD BOOLEAN = FALSE;
DECLARE NEW_HELD BOOLEAN = FALSE;
DECLARE LEG INTEGER;
BEGIN
  IF (NOT INSERTING) THEN
    OLD_HELD = COALESCE(OLD.SEAT > 0 AND OLD.CRUISE_WORK IS NOT NULL AND COALESCE(OLD.RET_TICKET, 0) = 0, FALSE);
  IF (NOT DELETING) THEN
    NEW_HELD = COALESCE(NEW.SEAT > 0 AND NEW.CRUISE_WORK IS NOT NULL AND COALESCE(NEW.RET_TICKET, 0) = 0, FALSE);
  /* An update that leaves the held seat and legs as they were. */
  IF (OLD_HELD AND NEW_HELD
      AND OLD.TICKET = NEW.TICKET AND OLD.CRUISE_WORK = NEW.CRUISE_WORK AND OLD.SEAT = NEW.SEAT
      AND OLD.FROM_ST IS NOT DISTINCT FROM NEW.FROM_ST AND OLD.TO_ST IS NOT DISTINCT FROM NEW.TO_ST) THEN
    EXIT;
  IF (OLD_HELD) THEN
    DELETE FROM SEAT_HOLD
      WHERE CRUISE_WORK = OLD.CRUISE_WORK AND SEAT = OLD.SEAT AND TICKET = OLD.TICKET;
  IF (NEW_HELD) THEN
  BEGIN
    /* A hold whose ticket does not hold the seat gives way: the server may
       keep a row of a failed statement when its transaction goes on and
       commits (seen with clients that ignore a refusal), and such a hold
       would bar the seat for good. */
    DELETE FROM SEAT_HOLD H
      WHERE H.CRUISE_WORK = NEW.CRUISE_WORK AND H.SEAT = NEW.SEAT AND H.TICKET <> NEW.TICKET
        AND NOT EXISTS(SELECT 1 FROM TICKET T
                       WHERE T.TICKET = H.TICKET AND T.CRUISE_WORK = H.CRUISE_WORK AND T.SEAT = H.SEAT
                         AND COALESCE(T.RET_TICKET, 0) = 0);
    FOR SELECT RLEG FROM SEAT_LEGS(NEW.CRUISE_WORK, NEW.FROM_ST, NEW.TO_ST) INTO LEG DO
      INSERT INTO SEAT_HOLD (CRUISE_WORK, SEAT, LEG, TICKET)
        VALUES (NEW.CRUISE_WORK, NEW.SEAT, :LEG, NEW.TICKET);
  END
  /* unique_key_violation is the primary key of SEAT_HOLD: the seat and leg
     a live ticket holds, this workstation's own or another's. Handled here,
     at the trigger's end, so that it only turns the error into its message:
     the statement that wrote the ticket fails whole and nothing of it stays. */
  WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO
    EXCEPTION E_SEAT_TAKEN USING (NEW.SEAT, NEW.CRUISE_WORK);
END^

/* The name of a trip sheet's bus model (NMARK_BUS) follows its key
   (MARK_BUS): the dispatch screens change the key alone, the day list shows
   the name without a lookup. An explicit new name is kept. */
CREATE TRIGGER CRUISE_WORK_MODEL_NAME FOR CRUISE_WORK ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.NMARK_BUS IS NULL AND NEW.MARK_BUS IS NOT NULL) THEN
      NEW.NMARK_BUS = (SELECT NAME FROM MARK_BUS WHERE MARK_BUS = NEW.MARK_BUS);
  END
  ELSE IF (NEW.MARK_BUS IS DISTINCT FROM OLD.MARK_BUS AND NEW.NMARK_BUS IS NOT DISTINCT FROM OLD.NMARK_BUS) THEN
    NEW.NMARK_BUS = (SELECT NAME FROM MARK_BUS WHERE MARK_BUS = NEW.MARK_BUS);
END^

SET TERM ; ^

/* Lookups of the day list and the stop procedures: a trip's stop at a
   station, its first and last stop, its dated exceptions of a date. */
CREATE INDEX IX_STAY_CRUISE_STATION ON STAY (CRUISE, STATION);
CREATE INDEX IX_STAY_CRUISE_PARENT ON STAY (CRUISE, PARENT);
CREATE INDEX IX_STAY_CRUISE_CHILDREN ON STAY (CRUISE, CHILDREN);
CREATE INDEX IX_CRUISE_DOP_CRUISE_DAT ON CRUISE_DOP (CRUISE, DAT_INF);
CREATE INDEX IX_CRUISE_DOP_DAT ON CRUISE_DOP (DAT_INF);

COMMIT;
