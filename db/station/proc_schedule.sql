/* The schedule editor's clean-up.

   CLEAR_INF ("Очистить базу") removes only what can no longer change which
   days a trip runs: the cancelled dates (CRUISE_DOP KOD 1) and additional
   dates (KOD 3) that lie before today. Future and today's dates, standing
   reservations (KOD 2), trips, trip sheets and tickets are never touched.
   RCOUNT: how many rows went. The caller records the run in CLEAR_INF_LOG. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE CLEAR_INF
RETURNS (RCOUNT INTEGER)
AS
BEGIN
  DELETE FROM CRUISE_DOP
  WHERE (KOD IN (1, 3)) AND (DAT_INF < CURRENT_DATE);
  RCOUNT = ROW_COUNT;
END^

SET TERM ; ^

COMMIT;
