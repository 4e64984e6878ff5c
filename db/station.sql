/* Station database schema. Run on an empty database created with
     CREATE DATABASE 'PATH' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;
   from any folder:
     isql-fb -q -ch UTF8 -i db/station.sql PATH
   isql reads INPUT paths relative to the folder of the script that names
   them. Procedures come last: they need every table, trigger and index. */

INPUT station/tables.sql;
INPUT station/generators.sql;
INPUT station/triggers.sql;
INPUT station/indexes.sql;
INPUT station/procedures.sql;
INPUT station/derived.sql;
INPUT station/events.sql;

COMMIT;
