/* RET_FROM_ST (IDEP, 'date', IARR): the return trips, those that run on the
   date (RET_INF_VIEW) from the departure station IDEP to the arrival station
   IARR (this station), one row per trip. IDEP 0 (the group mode of the
   return-trip screen): the departure is any station of the group "Москва"
   (GRUP_ST.INF), the trip's first such stop before IARR. RTIME_DEP is the
   departure from that stop (falling back to the trip's TIME_DEP), RTIME_ARR
   the arrival at IARR; RST and RNST the departure stop. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE RET_FROM_ST (IDEP INTEGER, IDAT DATE, IARR INTEGER)
RETURNS (
  RCRUISE INTEGER, RNOMER VARCHAR(15), RNROUTE VARCHAR(50), RNCARRIER VARCHAR(100),
  RTIME_DEP TIME, RTIME_ARR TIME, RST INTEGER, RNST VARCHAR(100))
AS
DECLARE VARIABLE RUNS SMALLINT;
BEGIN
  FOR SELECT C.CRUISE, C.NOMER, R.NAME, K.NAME,
             COALESCE(NULLIF(DT.OUT_TIME, TIME '00:00'), C.TIME_DEP), T.IN_TIME, D.STATION, N.NAME
        FROM CRUISE C
        JOIN STAY A ON A.CRUISE = C.CRUISE AND A.STATION = :IARR
        JOIN STAY D ON D.CRUISE = C.CRUISE AND D.ORD < A.ORD
        LEFT JOIN STAY_TIME DT ON DT.STAY = D.STAY
        LEFT JOIN STAY_TIME T ON T.STAY = A.STAY
        LEFT JOIN STATION N ON N.STATION = D.STATION
        LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE
        LEFT JOIN CARRIER K ON K.CARRIER = C.CARRIER
        WHERE (:IDEP <> 0 AND D.STATION = :IDEP)
           OR (:IDEP = 0
               AND D.STATION IN (SELECT G.STATION FROM GRUP_ST_INF G
                                 JOIN GRUP_ST P ON P.GRUP_ST = G.GRUP_ST WHERE P.INF = 'Москва')
               AND NOT EXISTS (SELECT 1 FROM STAY E
                               WHERE E.CRUISE = C.CRUISE AND E.ORD < D.ORD
                                 AND E.STATION IN (SELECT G2.STATION FROM GRUP_ST_INF G2
                                                   JOIN GRUP_ST P2 ON P2.GRUP_ST = G2.GRUP_ST
                                                   WHERE P2.INF = 'Москва')))
        ORDER BY 5
        INTO :RCRUISE, :RNOMER, :RNROUTE, :RNCARRIER, :RTIME_DEP, :RTIME_ARR, :RST, :RNST
  DO BEGIN
    RUNS = 0;
    EXECUTE PROCEDURE RET_INF_VIEW (:RCRUISE, :IDAT) RETURNING_VALUES :RUNS;
    IF (RUNS = 1) THEN
      SUSPEND;
  END
END^

SET TERM ; ^
