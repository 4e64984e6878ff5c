/* Reports database: stored procedures (run after tables, triggers and indexes). */

SET TERM ^ ;

/* The proxies of a carrier (its reports code) valid on IDAT for a route
   (the route's NOMER_MNST): those that have not ended before the date, for
   that route or for every route of the carrier. A route code below 1 asks
   for every proxy of the carrier. */
CREATE OR ALTER PROCEDURE L_PROXY (ICARRIER INTEGER, INOMER_MNST INTEGER, IDAT DATE)
RETURNS (RPROXY INTEGER, RNAME VARCHAR(100), RDAT_END DATE)
AS
BEGIN
  FOR SELECT P.PROXY, P.NAME, P.DAT_END
        FROM PROXY P
        WHERE P.CARRIER = :ICARRIER
          AND (P.DAT_END IS NULL OR P.DAT_END >= :IDAT)
          AND (COALESCE(:INOMER_MNST, 0) < 1 OR COALESCE(P.NOMER_MNST, 0) = 0 OR P.NOMER_MNST = :INOMER_MNST)
        ORDER BY P.NAME
        INTO RPROXY, RNAME, RDAT_END
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
