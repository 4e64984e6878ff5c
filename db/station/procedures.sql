/* Station database: stored procedures and views (run after tables, triggers
   and indexes). Each file names what it holds and the rules it decides. */

INPUT constraints.sql;
INPUT proc_periodicity.sql;
INPUT proc_stops.sql;
INPUT proc_fares.sql;
INPUT proc_sheet.sql;
INPUT proc_day.sql;
INPUT proc_stations.sql;
INPUT proc_schedule.sql;
INPUT proc_reports.sql;
INPUT proc_transfer.sql;
INPUT proc_reserve.sql;
INPUT proc_ret_cruise_st.sql;
INPUT proc_ret_from_st.sql;
