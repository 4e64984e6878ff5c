/* Events of the day list. A workstation that shows the trips of a date
   listens to the event "CRUISE_DAY_yyyy-mm-dd" of that date and reads its
   list again when it arrives. The triggers below post it whenever a trip
   sheet of the date, or a ticket on one, is added, changed or removed; the
   event reaches the listeners when the writing transaction commits (several
   posts of one transaction arrive as one). */

SET TERM ^ ;

CREATE TRIGGER CRUISE_WORK_DAY_EVENT FOR CRUISE_WORK ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100 AS
BEGIN
  IF (NOT DELETING) THEN
    IF (NEW.DAT IS NOT NULL) THEN
      POST_EVENT 'CRUISE_DAY_' || CAST(NEW.DAT AS VARCHAR(10));
  IF (NOT INSERTING) THEN
    IF (OLD.DAT IS NOT NULL AND (DELETING OR OLD.DAT IS DISTINCT FROM NEW.DAT)) THEN
      POST_EVENT 'CRUISE_DAY_' || CAST(OLD.DAT AS VARCHAR(10));
END^

CREATE TRIGGER TICKET_DAY_EVENT FOR TICKET ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100 AS
DECLARE DAT DATE;
BEGIN
  IF (NOT DELETING) THEN
  BEGIN
    DAT = (SELECT W.DAT FROM CRUISE_WORK W WHERE W.CRUISE_WORK = NEW.CRUISE_WORK);
    IF (DAT IS NOT NULL) THEN
      POST_EVENT 'CRUISE_DAY_' || CAST(DAT AS VARCHAR(10));
  END
  IF (DELETING OR OLD.CRUISE_WORK IS DISTINCT FROM NEW.CRUISE_WORK) THEN
  BEGIN
    DAT = (SELECT W.DAT FROM CRUISE_WORK W WHERE W.CRUISE_WORK = OLD.CRUISE_WORK);
    IF (DAT IS NOT NULL) THEN
      POST_EVENT 'CRUISE_DAY_' || CAST(DAT AS VARCHAR(10));
  END
END^

SET TERM ; ^

COMMIT;
