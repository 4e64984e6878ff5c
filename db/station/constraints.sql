/* Station database: constraints and indexes that the stored procedures rely
   on (run after tables, triggers and indexes, before the procedures).

   One passenger per seat.
   A seat of a trip sheet is held by a live TICKET row: SEAT > 0 and not
   returned (RET_TICKET NULL or 0). Released reservations (SEAT below -499),
   returned tickets and rows without a seat (0 or NULL: extra places,
   amount corrections) hold nothing. The key of a held seat is
   (trip sheet, boarding station, seat): a seat sold from this station to a
   middle stop may be sold again from that stop on, and the manual entry of
   a ticket of another station checks its seat the same way.

   Two guards, for two situations:
   - TICKET_SEAT_BIU refuses, with a readable message, a row that would take
     a seat already held in what the writer's transaction sees;
   - UX_TICKET_LIVE_SEAT, a unique index on the key of a held seat (NULL for
     rows that hold nothing: NULLs never collide), refuses the second of two
     transactions that take the same seat at the same instant. The second
     one waits for the first and fails when the first commits; the inserting
     procedures turn that failure into the same readable message. */

CREATE EXCEPTION E_SEAT_TAKEN 'Место @1 в ведомости @2 уже занято';
CREATE EXCEPTION E_SHEET_NOT_FOUND 'Ведомость @1 не найдена';
CREATE EXCEPTION E_SHEET_EXISTS 'Ведомость рейса @1 на @2 уже существует';
CREATE EXCEPTION E_TRIP_NOT_FOUND 'Рейс @1 не найден';

CREATE UNIQUE INDEX UX_TICKET_LIVE_SEAT ON TICKET COMPUTED BY (
  CASE WHEN SEAT > 0 AND CRUISE_WORK IS NOT NULL AND (RET_TICKET IS NULL OR RET_TICKET = 0)
       THEN CRUISE_WORK || '/' || COALESCE(FROM_ST, 0) || '/' || SEAT
  END);

SET TERM ^ ;

CREATE TRIGGER TICKET_SEAT_BIU FOR TICKET ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (NEW.SEAT > 0 AND NEW.CRUISE_WORK IS NOT NULL AND COALESCE(NEW.RET_TICKET, 0) = 0) THEN
    IF (INSERTING
        OR OLD.CRUISE_WORK IS DISTINCT FROM NEW.CRUISE_WORK
        OR OLD.SEAT IS DISTINCT FROM NEW.SEAT
        OR OLD.FROM_ST IS DISTINCT FROM NEW.FROM_ST
        OR COALESCE(OLD.RET_TICKET, 0) <> 0) THEN
      IF (EXISTS(SELECT 1 FROM TICKET T
                 WHERE T.CRUISE_WORK = NEW.CRUISE_WORK
                   AND T.SEAT = NEW.SEAT
                   AND COALESCE(T.FROM_ST, 0) = COALESCE(NEW.FROM_ST, 0)
                   AND COALESCE(T.RET_TICKET, 0) = 0
                   AND T.TICKET IS DISTINCT FROM NEW.TICKET)) THEN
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
