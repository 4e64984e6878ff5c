/* Stations grouped by code, for the reference book's code grouping page.

   Stations that carry the same code (KOD, blanks ignored) form a group: the
   group's first station by key is its main row (RLKOD 0), the others follow
   it numbered 1, 2, ... in key order. RFKOD is the group's number, the key
   of its main station, so that the rows of one group share it. Stations
   without a code are not listed. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE INF_STATION
RETURNS (RSTATION INTEGER, RNAME VARCHAR(100), RKOD VARCHAR(7), RFKOD INTEGER, RLKOD INTEGER)
AS
DECLARE VARIABLE PREV VARCHAR(7);
BEGIN
  PREV = NULL;
  RLKOD = 0;
  FOR SELECT STATION, NAME, TRIM(KOD) FROM STATION
      WHERE KOD IS NOT NULL AND TRIM(KOD) <> ''
      ORDER BY TRIM(KOD), STATION
      INTO :RSTATION, :RNAME, :RKOD
  DO BEGIN
    IF (PREV IS DISTINCT FROM RKOD) THEN
    BEGIN
      RFKOD = RSTATION;
      RLKOD = 0;
      PREV = RKOD;
    END
    ELSE
      RLKOD = RLKOD + 1;
    SUSPEND;
  END
END^

SET TERM ; ^
