/* Reports database schema. Run on an empty database created with
     CREATE DATABASE 'PATH' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;
   from any folder:
     isql-fb -q -ch UTF8 -i db/reports.sql PATH
   isql reads INPUT paths relative to the folder of the script that names
   them. Procedures come last. */

INPUT reports/tables.sql;
INPUT reports/generators.sql;
INPUT reports/triggers.sql;
INPUT reports/indexes.sql;
INPUT reports/procedures.sql;

COMMIT;
