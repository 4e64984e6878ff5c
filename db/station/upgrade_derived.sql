/* Brings a station database made before the day list's stored values
   (derived.sql) up to date. Run once, from the folder of this script:
     isql-fb -q -ch UTF8 -i upgrade_derived.sql PATH
   The values are filled from the stops and the moves as they stand. */
ALTER TABLE CRUISE ADD TIME_DEP_ST TIME;
ALTER TABLE CRUISE_WORK ADD KOL_TRANS INTEGER DEFAULT 0;
COMMIT;

INPUT derived.sql;
INPUT proc_day.sql;

EXECUTE PROCEDURE SET_CRUISE_TIME_DEP_ST (NULL);
UPDATE CRUISE_WORK W SET W.KOL_TRANS = (SELECT COUNT(*) FROM TRANSPLAN P WHERE P.L_CRUISE_WORK = W.CRUISE_WORK);
COMMIT;
