/* Reports database, shared by the stations of the network: the registry of
   the stations, carriers with their pay-out lock, proxies, cash orders of all
   stations and the bookings of carrier pay-outs against the day limit.
   Conventions as in the station database: key named like the table from
   GEN_<TABLE>, bookkeeping CUR_DAT / CNG_DAT / DAT filled by the triggers,
   flags VARCHAR(1), money NUMERIC(15,2), no foreign keys.
   Stations and carriers are identified across the network by their reports
   codes (STATION.KOD_REPORT, CARRIER_ALL.CARRIER = CARRIER.KOD_REP of the
   station databases). */

/* Stations of the network. B_NAME is the path of the station's own database
   as the client accepts it ("host:/path" or a local path); IN_WORK 'T' = the
   station takes part in the exchanges. */
CREATE TABLE STATION (
  STATION     INTEGER NOT NULL CONSTRAINT PK_STATION PRIMARY KEY,
  NAME        VARCHAR(50),
  B_NAME      VARCHAR(255),
  KOD_REPORT  INTEGER,
  IN_WORK     VARCHAR(1),
  DAT         TIMESTAMP,
  CUR_DAT     DATE,
  CNG_DAT     DATE
);

/* Carriers by their reports code. LOCK 'T' while a workstation pays the
   carrier out; INTER 1 doubles the carrier's day limit. */
CREATE TABLE CARRIER_ALL (
  CARRIER  INTEGER NOT NULL CONSTRAINT PK_CARRIER_ALL PRIMARY KEY,
  NAME     VARCHAR(100),
  LOCK     VARCHAR(1),
  INTER    SMALLINT,
  CUR_DAT  DATE,
  CNG_DAT  DATE
);

/* Proxies of a carrier (reports code), valid up to DAT_END (NULL: no end),
   for one route (NOMER_MNST, the route's official number) or for every route
   of the carrier (NOMER_MNST NULL). */
CREATE TABLE PROXY (
  PROXY       INTEGER NOT NULL CONSTRAINT PK_PROXY PRIMARY KEY,
  NAME        VARCHAR(100),
  DAT_END     DATE,
  CARRIER     INTEGER,
  NOMER_MNST  INTEGER,
  DAT         TIMESTAMP,
  CUR_DAT     DATE,
  CNG_DAT     DATE
);

/* One booked pay-out: station and carrier by reports code; CASH_ORDER is the
   order of the paying station, -1 for a pay-out recorded from another
   station. */
CREATE TABLE DAY_LIMIT (
  DAY_LIMIT    INTEGER NOT NULL CONSTRAINT PK_DAY_LIMIT PRIMARY KEY,
  STATION      INTEGER,
  CARRIER      INTEGER,
  SUMMA        NUMERIC(15,2),
  CASH_ORDER   INTEGER,
  DAT_ORDER    DATE,
  CRUISE_WORK  INTEGER,
  DAT          TIMESTAMP,
  CUR_DAT      DATE,
  CNG_DAT      DATE
);

/* A carrier's service dues of a day, taken off its available limit. */
CREATE TABLE DAY_DUES (
  DAY_DUES  INTEGER NOT NULL CONSTRAINT PK_DAY_DUES PRIMARY KEY,
  CARRIER   INTEGER,
  DAT_OPER  DATE,
  SUMMA     NUMERIC(15,2),
  DAT       TIMESTAMP,
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

/* Copies of the stations' cash orders: the columns of CASH_ORDER as the
   station wrote them, plus the copy's own key, the station's reports code
   and when the copy arrived. */
CREATE TABLE CASH_ORDER_REP (
  CASH_ORDER_REP   INTEGER NOT NULL CONSTRAINT PK_CASH_ORDER_REP PRIMARY KEY,
  STATION_REP      INTEGER,
  CUR_DAT_REP      DATE,
  DAT_REP          TIMESTAMP,
  CASH_ORDER       INTEGER,
  VID              VARCHAR(1),
  DAT              TIMESTAMP,
  CUR_DAT          DATE,
  NOMER            VARCHAR(15),
  DAT_ORDER        DATE,
  COR_SCH          VARCHAR(15),
  SUMMA            NUMERIC(15,2),
  DESTINATION      VARCHAR(100),
  KOD_DESTINATION  INTEGER,
  CAUSE            VARCHAR(100),
  KOD_CAUSE        INTEGER,
  STATION          INTEGER,
  NSTATION         VARCHAR(50),
  CRUISE_WORK      INTEGER,
  KOD_CARRIER      INTEGER,
  DAY_LIMIT        INTEGER,
  PROXY            INTEGER,
  CNG_DAT          DATE
);

COMMIT;
