/* Reports database: stored procedures (run after tables, triggers and indexes). */
