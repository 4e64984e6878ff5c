/* Station database: stored procedures and views (run after tables, triggers and indexes). */
