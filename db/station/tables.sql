/* Station database: tables.

   Conventions of every table:
   - the key column is named like the table and is filled from GEN_<TABLE>
     when an insert leaves it NULL (triggers.sql);
   - CUR_DAT (date the row was made), CNG_DAT (date of the last change) and
     DAT (time stamp of the row) are filled by the triggers when left empty;
     where DAT is a business date (trip sheets, fares) it is not touched;
   - one-letter flags are VARCHAR(1) ("T" yes, "F" or NULL no): the Qt driver
     returns CHAR values blank-padded;
   - money is NUMERIC(15,2), fee percents of the settings and trip types are
     DOUBLE PRECISION;
   - there are no foreign keys: the program removes dependent rows itself in
     a fixed order, re-keys staff rows and merges stations and bus models by
     updating keys in place. */

/* ---------------------------------------------------------------- settings */

CREATE TABLE SETTING (
  SETTING          INTEGER NOT NULL CONSTRAINT PK_SETTING PRIMARY KEY,
  STATION          INTEGER,
  KOL_CHAR         INTEGER,
  CHECK_INF        VARCHAR(1),
  DAY_ROLL         INTEGER,
  DISTANCE_SEAT    INTEGER,
  ST_TAKE          DOUBLE PRECISION,
  ST_TAKE_M        DOUBLE PRECISION,
  DOP_ST_TAKE      DOUBLE PRECISION,
  KOMISSION        DOUBLE PRECISION,
  BAG_PROC         DOUBLE PRECISION,
  CALC_TARIF       SMALLINT,
  CONTR_SEAT       INTEGER,
  INF_NOMER        VARCHAR(256),
  FFIRST           VARCHAR(1),
  VAL_KOD          SMALLINT,
  BASE_REPORT      VARCHAR(255),
  KOD_REPORT       INTEGER,
  IHOST            VARCHAR(50),
  IBASE            VARCHAR(50),
  IUSER            VARCHAR(50),
  IPASSWORD        VARCHAR(50),
  S_FROM           VARCHAR(50),
  S_USER           VARCHAR(50),
  S_PWORD          VARCHAR(50),
  S_SMTP           VARCHAR(50),
  S_PORT           INTEGER,
  S_TO             VARCHAR(50),
  S_FNAME          VARCHAR(50),
  M_PRINTER        VARCHAR(1),
  CONTROL_SUM      VARCHAR(1),
  SUM_LIMIT        NUMERIC(15,2),
  PROXY            VARCHAR(1),
  DBF_1C           VARCHAR(50),
  BAGGAGE          DOUBLE PRECISION,
  ST_TAKE_FIX      VARCHAR(1),
  KOMISSION_FIX    VARCHAR(1),
  BAGGAGE_FIX      VARCHAR(1),
  YES_ST_TAKE      VARCHAR(1),
  YES_KOMISSION    VARCHAR(1),
  HIDE_SEAT        VARCHAR(1),
  DEL_ZERO         VARCHAR(1),
  RET_DOP_BG       VARCHAR(1),
  CALC_CURS        VARCHAR(1),
  Q_CURS           VARCHAR(1),
  SEND_REPORT      VARCHAR(1),
  INF_SEAT         VARCHAR(5),
  TERMINAL         VARCHAR(50),
  INF_COPY         VARCHAR(50),
  BASE_1C          VARCHAR(50),
  USER_1C          VARCHAR(50),
  PWD_1C           VARCHAR(50),
  FP_NAME          VARCHAR(50),
  FP_SN            VARCHAR(50),
  VAL_FULL         VARCHAR(30),
  VAL_SHORT        VARCHAR(5),
  REMOTE_IP        VARCHAR(100),
  SUM_BG           NUMERIC(15,2),
  INF_CURS         NUMERIC(15,2),
  REST_CHECKBOX    NUMERIC(15,2),
  KOL_BAGGAGE      SMALLINT,
  FP_COM           SMALLINT,
  ST_DEST          INTEGER,
  REMOTE_ST        INTEGER,
  TIME_RET_TICKET  INTEGER,
  FP_SPEED         INTEGER,
  FP_CASHIER       INTEGER,
  FP_PASSWORD      INTEGER,
  CONTR_TIME       TIME
);

/* ---------------------------------------------------------------- stations */

CREATE TABLE STATION (
  STATION        INTEGER NOT NULL CONSTRAINT PK_STATION PRIMARY KEY,
  NAME           VARCHAR(100),
  KOD            VARCHAR(7),
  ADRES          VARCHAR(100),
  RANK           VARCHAR(3),
  IP             VARCHAR(100),
  ST_TAKE        NUMERIC(15,2),
  KOMISSION      NUMERIC(15,2),
  BAGGAGE        NUMERIC(15,2),
  RET_PRICE      NUMERIC(15,2),
  ST_TAKE_FIX    VARCHAR(1),
  KOMISSION_FIX  VARCHAR(1),
  BAGGAGE_FIX    VARCHAR(1),
  CH             SMALLINT,
  DAT            DATE,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

CREATE TABLE GRUP_ST (
  GRUP_ST  INTEGER NOT NULL CONSTRAINT PK_GRUP_ST PRIMARY KEY,
  INF      VARCHAR(100),
  CUR_DAT  DATE,
  CNG_DAT  DATE
);

CREATE TABLE GRUP_ST_INF (
  GRUP_ST_INF  INTEGER NOT NULL CONSTRAINT PK_GRUP_ST_INF PRIMARY KEY,
  GRUP_ST      INTEGER,
  STATION      INTEGER,
  CUR_DAT      DATE
);

/* Road distance of a leg; the pair (ST1, ST2) is unordered. */
CREATE TABLE DISTANCE (
  DISTANCE  INTEGER NOT NULL CONSTRAINT PK_DISTANCE PRIMARY KEY,
  ST1       INTEGER,
  ST2       INTEGER,
  LEN       NUMERIC(9,2),
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

/* Working copy of another station's station list (code exchange). ID is the
   station key in that database. */
CREATE TABLE REMOTE_INF (
  REMOTE_INF  INTEGER NOT NULL CONSTRAINT PK_REMOTE_INF PRIMARY KEY,
  ID          INTEGER,
  KOD         VARCHAR(20),
  NAME        VARCHAR(100)
);

/* Trip kinds of a station with their fee percents for a period. */
CREATE TABLE TYPE_CRUISE (
  TYPE_CRUISE    INTEGER NOT NULL CONSTRAINT PK_TYPE_CRUISE PRIMARY KEY,
  NAME           VARCHAR(50),
  SHORT          VARCHAR(3),
  STATION        INTEGER,
  ST_TAKE        DOUBLE PRECISION,
  KOMISSION      DOUBLE PRECISION,
  BAGGAGE        DOUBLE PRECISION,
  RET_PRICE      NUMERIC(15,2),
  ST_TAKE_FIX    VARCHAR(1),
  KOMISSION_FIX  VARCHAR(1),
  BAGGAGE_FIX    VARCHAR(1),
  DAT_BEGIN      DATE,
  DAT_END        DATE,
  DAT            TIMESTAMP,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

/* ------------------------------------------------- carriers, buses, models */

CREATE TABLE CARRIER (
  CARRIER        INTEGER NOT NULL CONSTRAINT PK_CARRIER PRIMARY KEY,
  NAME           VARCHAR(100),
  KOD            VARCHAR(20),
  KOD_REP        INTEGER,
  ADRES          VARCHAR(100),
  DIRECTOR       VARCHAR(50),
  PHONE          VARCHAR(50),
  ST_TAKE        NUMERIC(15,2),
  KOMISSION      NUMERIC(15,2),
  BAGGAGE        NUMERIC(15,2),
  RET_PRICE      NUMERIC(15,2),
  ST_TAKE_FIX    VARCHAR(1),
  KOMISSION_FIX  VARCHAR(1),
  BAGGAGE_FIX    VARCHAR(1),
  CH             SMALLINT,
  DAT            TIMESTAMP,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

CREATE TABLE CARRIER_TYPE_CRUISE (
  CARRIER_TYPE_CRUISE  INTEGER NOT NULL CONSTRAINT PK_CARRIER_TYPE_CRUISE PRIMARY KEY,
  CARRIER              INTEGER,
  VID                  VARCHAR(3),
  ST_TAKE              NUMERIC(15,2),
  KOMISSION            NUMERIC(15,2),
  BAGGAGE              NUMERIC(15,2),
  RET_PRICE            NUMERIC(15,2),
  ST_TAKE_FIX          VARCHAR(1),
  KOMISSION_FIX        VARCHAR(1),
  BAGGAGE_FIX          VARCHAR(1),
  DAT_BEGIN            DATE,
  DAT_END              DATE,
  DAT                  TIMESTAMP,
  CUR_DAT              DATE,
  CNG_DAT              DATE
);

CREATE TABLE MARK_BUS (
  MARK_BUS  INTEGER NOT NULL CONSTRAINT PK_MARK_BUS PRIMARY KEY,
  NAME      VARCHAR(30),
  SEAT      SMALLINT,
  SEAT_ST   SMALLINT,
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

CREATE TABLE BUS (
  BUS          INTEGER NOT NULL CONSTRAINT PK_BUS PRIMARY KEY,
  NOMER        VARCHAR(15),
  MARK_BUS     INTEGER,
  NMARK_BUS    VARCHAR(30),
  CARRIER      INTEGER,
  CARRIER_REP  INTEGER,
  SEAT         INTEGER,
  SEAT_ST      SMALLINT,
  DAT          TIMESTAMP,
  CUR_DAT      DATE,
  CNG_DAT      DATE
);

/* ------------------------------------------------------------------ routes */

CREATE TABLE ROUTE (
  ROUTE           INTEGER NOT NULL CONSTRAINT PK_ROUTE PRIMARY KEY,
  NOMER           VARCHAR(20),
  NOMER_MNST      INTEGER,
  NAME            VARCHAR(50),
  IN_ST           INTEGER,
  OUT_ST          INTEGER,
  INF             VARCHAR(100),
  NOTE            VARCHAR(100),
  INF_PERIOD      SMALLINT,
  DOP_INF_PERIOD  VARCHAR(20),
  CLOSED          VARCHAR(1),
  ST_TAKE         NUMERIC(15,2),
  KOMISSION       NUMERIC(15,2),
  BAGGAGE         NUMERIC(15,2),
  RET_PRICE       NUMERIC(15,2),
  ST_TAKE_FIX     VARCHAR(1),
  KOMISSION_FIX   VARCHAR(1),
  BAGGAGE_FIX     VARCHAR(1),
  CH              SMALLINT,
  DAT             DATE,
  CUR_DAT         DATE,
  CNG_DAT         DATE
);

CREATE TABLE ROUTE_BUS (
  ROUTE_BUS   INTEGER NOT NULL CONSTRAINT PK_ROUTE_BUS PRIMARY KEY,
  ROUTE       INTEGER,
  BUS         INTEGER,
  NOMER       VARCHAR(15),
  NOMER_MNST  INTEGER,
  DAT         TIMESTAMP,
  CUR_DAT     DATE,
  CNG_DAT     DATE
);

CREATE TABLE ROUTE_PROC (
  ROUTE_PROC     INTEGER NOT NULL CONSTRAINT PK_ROUTE_PROC PRIMARY KEY,
  ROUTE          INTEGER,
  ST_TAKE        NUMERIC(15,2),
  KOMISSION      NUMERIC(15,2),
  BAGGAGE        NUMERIC(15,2),
  RET_PRICE      NUMERIC(15,2),
  ST_TAKE_FIX    VARCHAR(1),
  KOMISSION_FIX  VARCHAR(1),
  BAGGAGE_FIX    VARCHAR(1),
  DAT_BEGIN      DATE,
  DAT_END        DATE,
  DAT            TIMESTAMP,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

/* ------------------------------------------------------------------- trips */

/* A scheduled trip. VID_PERIOD NULL = cancelled; PERIOD holds week-day
   numbers ("1,3,5") or dates ("dd.mm.yyyy#dd.mm.yyyy") by the code. */
CREATE TABLE CRUISE (
  CRUISE           INTEGER NOT NULL CONSTRAINT PK_CRUISE PRIMARY KEY,
  NOMER            VARCHAR(15),
  ROUTE            INTEGER,
  CARRIER          INTEGER,
  MARK_BUS         INTEGER,
  BUS              INTEGER,
  SEAT             SMALLINT,
  VID              VARCHAR(3),
  VID_PERIOD       SMALLINT,
  PERIOD           VARCHAR(1024),
  INDAT            DATE,
  OUTDAT           DATE,
  ANNUALLY         VARCHAR(1),
  IN_M             SMALLINT,
  IN_D             SMALLINT,
  OUT_M            SMALLINT,
  OUT_D            SMALLINT,
  TIME_DEP         TIME,
  TIME_ARR         TIME,
  TIME_DEP_ST      TIME,              /* kept by triggers: derived.sql */
  TRANSIT          VARCHAR(1),
  CLOSED           VARCHAR(1),
  CALC_TARIF       SMALLINT,
  IN_SEAT          INTEGER,
  OUT_SEAT         INTEGER,
  IN_BRON          INTEGER,
  OUT_BRON         INTEGER,
  KOD_BRON         INTEGER,
  PREV_TICKET_FIO  VARCHAR(50),
  REVERSE          VARCHAR(1),
  PL               SMALLINT,
  PR               SMALLINT,
  ST_TAKE          NUMERIC(15,2),
  KOMISSION        NUMERIC(15,2),
  BAGGAGE          NUMERIC(15,2),
  RET_PRICE        NUMERIC(15,2),
  ST_TAKE_FIX      VARCHAR(1),
  KOMISSION_FIX    VARCHAR(1),
  BAGGAGE_FIX      VARCHAR(1),
  CH               SMALLINT,
  DAT              TIMESTAMP,
  CUR_DAT          DATE,
  CNG_DAT          DATE
);

/* Dated exceptions of a trip: KOD 1 does not run on DAT_INF, 2 standing
   reservation IN_BRON..OUT_BRON, 3 runs additionally on DAT_INF. */
CREATE TABLE CRUISE_DOP (
  CRUISE_DOP       INTEGER NOT NULL CONSTRAINT PK_CRUISE_DOP PRIMARY KEY,
  CRUISE           INTEGER,
  KOD              INTEGER,
  DAT_INF          DATE,
  IN_BRON          INTEGER,
  OUT_BRON         INTEGER,
  KOD_BRON         INTEGER,
  PREV_TICKET_FIO  VARCHAR(50),
  REVERSE          VARCHAR(1),
  CUR_DAT          DATE,
  CNG_DAT          DATE
);

/* Seats this station sells: one seat (OUT_SEAT NULL) or a range. */
CREATE TABLE CRUISE_SEAT (
  CRUISE_SEAT  INTEGER NOT NULL CONSTRAINT PK_CRUISE_SEAT PRIMARY KEY,
  CRUISE       INTEGER,
  IN_SEAT      INTEGER,
  OUT_SEAT     INTEGER,
  CUR_DAT      DATE,
  CNG_DAT      DATE
);

CREATE TABLE CRUISE_PROC (
  CRUISE_PROC    INTEGER NOT NULL CONSTRAINT PK_CRUISE_PROC PRIMARY KEY,
  CRUISE         INTEGER,
  ST_TAKE        NUMERIC(15,2),
  KOMISSION      NUMERIC(15,2),
  BAGGAGE        NUMERIC(15,2),
  RET_PRICE      NUMERIC(15,2),
  ST_TAKE_FIX    VARCHAR(1),
  KOMISSION_FIX  VARCHAR(1),
  BAGGAGE_FIX    VARCHAR(1),
  DAT_BEGIN      DATE,
  DAT_END        DATE,
  DAT            TIMESTAMP,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

/* Fixed fare between two stops of a trip, valid from DAT. */
CREATE TABLE CRUISE_TARIF (
  CRUISE_TARIF  INTEGER NOT NULL CONSTRAINT PK_CRUISE_TARIF PRIMARY KEY,
  CRUISE        INTEGER,
  ST_IN         INTEGER,
  ST_OUT        INTEGER,
  STAY_IN       INTEGER,
  STAY_OUT      INTEGER,
  TARIF         NUMERIC(15,2),
  DAT           DATE,
  CUR_DAT       DATE,
  CNG_DAT       DATE
);

/* Fare per kilometre of a trip, valid from DAT. */
CREATE TABLE CRUISE_TARIF_LEN (
  CRUISE_TARIF_LEN  INTEGER NOT NULL CONSTRAINT PK_CRUISE_TARIF_LEN PRIMARY KEY,
  CRUISE            INTEGER,
  TARIF             NUMERIC(15,2),
  DAT               DATE,
  CUR_DAT           DATE,
  CNG_DAT           DATE
);

CREATE TABLE CRUISE_DRIVER (
  CRUISE_DRIVER  INTEGER NOT NULL CONSTRAINT PK_CRUISE_DRIVER PRIMARY KEY,
  CRUISE         INTEGER,
  FIO_DRIVER     VARCHAR(60),
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

/* A stop of a trip, chained by station keys: PARENT is the previous stop's
   station (0 at the first), CHILDREN the next one's (0 at the last). */
CREATE TABLE STAY (
  STAY      INTEGER NOT NULL CONSTRAINT PK_STAY PRIMARY KEY,
  CRUISE    INTEGER,
  ROUTE     INTEGER,
  STATION   INTEGER,
  ORD       INTEGER,
  PARENT    INTEGER,
  CHILDREN  INTEGER,
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

/* Times at a stop; 00:00 means "no such time". NEXT_DAY 1 marks the stop at
   which the trip passes midnight. */
CREATE TABLE STAY_TIME (
  STAY_TIME     INTEGER NOT NULL CONSTRAINT PK_STAY_TIME PRIMARY KEY,
  STAY          INTEGER,
  CRUISE        INTEGER,
  IN_TIME       TIME,
  PARKING_TIME  TIME,
  OUT_TIME      TIME,
  NEXT_DAY      SMALLINT,
  IN_BRON       INTEGER,
  OUT_BRON      INTEGER,
  CUR_DAT       DATE,
  CNG_DAT       DATE
);

/* ------------------------------------------------------------- trip sheets */

/* A trip on one date. DAT is the date of the trip, not a time stamp. */
CREATE TABLE CRUISE_WORK (
  CRUISE_WORK      INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK PRIMARY KEY,
  CRUISE           INTEGER,
  DAT              DATE,
  SEAT             SMALLINT,
  SEAT_ST          SMALLINT,
  DOP_SEAT         INTEGER,
  SEL_DOP_SEAT     INTEGER,
  TIME_DEP         TIME,
  TIME_ARR         TIME,
  TIME_OBR         TIME,
  TIME_DEP_FACT    TIME,
  CARRIER          INTEGER,
  MARK_BUS         INTEGER,
  NMARK_BUS        VARCHAR(30),
  BUS              INTEGER,
  NOMER_BUS        VARCHAR(10),
  FIO_DRIVER       VARCHAR(60),
  BUL              VARCHAR(7),
  CLOSED           VARCHAR(1),
  STATUS           VARCHAR(30),
  STATUS_REASON    VARCHAR(30),
  TRANSIT          VARCHAR(1),
  CALC_TARIF       SMALLINT,
  TICKET_SEL       INTEGER,
  TICKET_BRON      INTEGER,
  KOL_TRANS        INTEGER DEFAULT 0, /* kept by triggers: derived.sql */
  KIND             INTEGER,
  LOCAL_INF        VARCHAR(1),
  CRUISE_WORK_OLD  INTEGER,
  CUR_DAT          DATE,
  CNG_DAT          DATE
);

/* Dispatcher's log lines of a trip sheet. */
CREATE TABLE CRUISE_WORK_BOOK (
  CRUISE_WORK_BOOK  INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK_BOOK PRIMARY KEY,
  CRUISE_WORK       INTEGER,
  CASHIER           INTEGER,
  INF               VARCHAR(100),
  DAT               TIMESTAMP,
  CUR_DAT           DATE
);

/* Extra-baggage sheet of a trip on a date (DAT is the trip's date). */
CREATE TABLE CRUISE_WORK_BG (
  CRUISE_WORK_BG  INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK_BG PRIMARY KEY,
  NOMER           VARCHAR(15),
  DAT             DATE,
  CRUISE_WORK     INTEGER,
  STATION         INTEGER,
  TIME_DEP        TIME,
  TIME_DEP_FACT   TIME,
  NOMER_BUS       VARCHAR(10),
  FIO_DRIVER      VARCHAR(60),
  BUL             VARCHAR(7),
  DAT_CLOSE       TIMESTAMP,
  CUR_DAT         DATE,
  CNG_DAT         DATE
);

/* Per-sheet copies of drivers, stops and fares. */
CREATE TABLE CRUISE_WORK_DRIVER (
  CRUISE_WORK_DRIVER  INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK_DRIVER PRIMARY KEY,
  CRUISE_WORK         INTEGER,
  FIO_DRIVER          VARCHAR(60),
  CUR_DAT             DATE,
  CNG_DAT             DATE
);

CREATE TABLE CRUISE_WORK_STAY (
  CRUISE_WORK_STAY  INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK_STAY PRIMARY KEY,
  CRUISE_WORK       INTEGER,
  STAY              INTEGER,
  STATION           INTEGER,
  ORD               INTEGER,
  IN_TIME           TIME,
  PARKING_TIME      TIME,
  OUT_TIME          TIME,
  NEXT_DAY          SMALLINT,
  CUR_DAT           DATE,
  CNG_DAT           DATE
);

CREATE TABLE CRUISE_WORK_TARIF (
  CRUISE_WORK_TARIF  INTEGER NOT NULL CONSTRAINT PK_CRUISE_WORK_TARIF PRIMARY KEY,
  CRUISE_WORK        INTEGER,
  ST_IN              INTEGER,
  ST_OUT             INTEGER,
  STAY_IN            INTEGER,
  STAY_OUT           INTEGER,
  TARIF              NUMERIC(15,2),
  CUR_DAT            DATE,
  CNG_DAT            DATE
);

/* ----------------------------------------------------------------- tickets */

/* A seat on a trip sheet: a sale, a reservation (PREV_TICKET > 0), a blocked
   seat (BLK = 'T') or an amount correction (no seat). A released reservation
   keeps its row with SEAT = -500 - seat; a returned ticket has RET_TICKET set
   (RET_TICKET_STATUS 1 still counts as sold). */
CREATE TABLE TICKET (
  TICKET             INTEGER NOT NULL CONSTRAINT PK_TICKET PRIMARY KEY,
  CRUISE_WORK        INTEGER,
  SEAT               INTEGER,
  FROM_ST            INTEGER,
  TO_ST              INTEGER,
  FROM_ST_KOD        VARCHAR(7),
  TO_ST_KOD          VARCHAR(7),
  TIME_DEPT          TIME,
  TIME_ARR           TIME,
  PRICE              NUMERIC(15,2),
  ST_TAKE            NUMERIC(15,2),
  KOMISSION          NUMERIC(15,2),
  BAGGAGE            SMALLINT,
  PRICE_BAG          NUMERIC(15,2),
  DISCOUNT           SMALLINT,
  DOC_DISCOUNT       VARCHAR(80),
  SUM_DISCOUNT       NUMERIC(15,2),
  INF_DISCOUNT       INTEGER,
  ITOGO              NUMERIC(15,2),
  CASHIER            INTEGER,
  CHECKOUT           INTEGER,
  CHECK_INF          INTEGER,
  Z_OTCH             INTEGER,
  RET_TICKET         INTEGER,
  RET_TICKET_STATUS  INTEGER,
  SUM_RET_TICKET     NUMERIC(15,2),
  PRICE_RET          NUMERIC(15,2),
  ST_TAKE_RET        NUMERIC(15,2),
  KOMISSION_RET      NUMERIC(15,2),
  PRICE_BAG_RET      NUMERIC(15,2),
  CHECK_INF_RET      INTEGER,
  DAT_RET            TIMESTAMP,
  STATION_RET        INTEGER,
  PREV_TICKET        SMALLINT,
  PREV_TICKET_KOD    INTEGER,
  PREV_TICKET_FIO    VARCHAR(50),
  DISP               INTEGER,
  BLK                VARCHAR(1),
  DOP_SEAT           INTEGER,
  L_CRUISE_WORK      INTEGER,
  FIO                VARCHAR(50),
  BIRTH              DATE,
  DOC                VARCHAR(30),
  INF_DOC            VARCHAR(50),
  M_CASHBOX          NUMERIC(15,2),
  M_COMP             NUMERIC(15,2),
  INF_TICKET         INTEGER,
  TERMINAL           INTEGER,
  STATION            INTEGER,
  NOMER_CRUISE       VARCHAR(15),
  NOMER_MNST         INTEGER,
  DAT_CW             DATE,
  CARRIER_ST         INTEGER,
  TICKET_ST          INTEGER,
  REMOTE_INF         VARCHAR(200),
  SEAT_R             INTEGER,
  COR                VARCHAR(1),
  OLD_TICKET         INTEGER,
  INF                INTEGER,
  KOL                INTEGER,
  BUYOUT_PREV        VARCHAR(100),
  DAT                TIMESTAMP,
  CUR_DAT            DATE,
  CNG_DAT            DATE
);

/* The legs of a trip sheet's seats that live tickets hold: one row per
   sheet, seat and leg (the stretch from the stop of order LEG to the next
   stop) a live ticket covers. Written and removed only by the trigger
   TICKET_SEAT_HOLD (constraints.sql), in the transaction that writes the
   ticket. The primary key is the guarantee of one passenger per seat and
   leg; the table has no key of its own, unlike the others. */
CREATE TABLE SEAT_HOLD (
  CRUISE_WORK  INTEGER NOT NULL,
  SEAT         INTEGER NOT NULL,
  LEG          INTEGER NOT NULL,
  TICKET       INTEGER NOT NULL,
  CONSTRAINT PK_SEAT_HOLD PRIMARY KEY (CRUISE_WORK, SEAT, LEG)
);

/* A return of a ticket (TICKET_DOP empty or 0) or of an extra-baggage item. */
CREATE TABLE RET_TICKET (
  RET_TICKET      INTEGER NOT NULL CONSTRAINT PK_RET_TICKET PRIMARY KEY,
  TICKET          INTEGER,
  TICKET_DOP      INTEGER,
  ITOGO           NUMERIC(15,2),
  ITOGO_TICKET    NUMERIC(15,2),
  PRICE           NUMERIC(15,2),
  PRICE_BAG       NUMERIC(15,2),
  ST_TAKE         NUMERIC(15,2),
  KOMISSION       NUMERIC(15,2),
  PROFIT          NUMERIC(15,2),
  CASHIER         INTEGER,
  CHECKOUT        INTEGER,
  CHECK_INF       INTEGER,
  TERMINAL        INTEGER,
  STATION         INTEGER,
  STATION_RET     INTEGER,
  SEAT            INTEGER,
  CARRIER         INTEGER,
  NOMER_CRUISE    VARCHAR(15),
  NOMER_MNST      INTEGER,
  DAT_CW          DATE,
  DAT_SEL         TIMESTAMP,
  CUR_DAT_SEL     DATE,
  CHECK_INF_SEL   INTEGER,
  INF_SEL         INTEGER,
  TICKET_SEL_ST   INTEGER,
  TICKET_ST       INTEGER,
  RET_TICKET_ST   INTEGER,
  FROM_ST_KOD     VARCHAR(7),
  TO_ST_KOD       VARCHAR(7),
  DAT             TIMESTAMP,
  CUR_DAT         DATE,
  CNG_DAT         DATE
);

/* Extra items sold with a ticket (TICKET set) or on an extra-baggage sheet
   (TICKET NULL, CRUISE_WORK_BG set); KOD 1 = extra baggage. */
CREATE TABLE TICKET_DOP (
  TICKET_DOP      INTEGER NOT NULL CONSTRAINT PK_TICKET_DOP PRIMARY KEY,
  TICKET          INTEGER,
  CRUISE_WORK_BG  INTEGER,
  KOD             INTEGER,
  KOL             INTEGER,
  SUMMA           NUMERIC(15,2),
  CASHIER         INTEGER,
  CHECKOUT        INTEGER,
  CHECK_INF       INTEGER,
  CHECK_INF_RET   INTEGER,
  CHECK_INF_SEL   INTEGER,
  Z_OTCH          INTEGER,
  STATION         INTEGER,
  STATION_RET     INTEGER,
  STATION_SEL     INTEGER,
  DAT_SEL         TIMESTAMP,
  CUR_DAT_SEL     DATE,
  DAT_RET         DATE,
  DAT_CW          DATE,
  NOMER_CRUISE    VARCHAR(15),
  NOMER_MNST      INTEGER,
  SEAT_R          INTEGER,
  CARRIER_ST      INTEGER,
  TICKET_ST       INTEGER,
  TICKET_DOP_ST   INTEGER,
  FROM_ST_KOD     VARCHAR(7),
  TO_ST_KOD       VARCHAR(7),
  REMOTE_INF      VARCHAR(200),
  DAT             TIMESTAMP,
  CUR_DAT         DATE,
  CNG_DAT         DATE
);

/* Passenger moves between trip sheets. */
CREATE TABLE TRANSPLAN (
  TRANSPLAN      INTEGER NOT NULL CONSTRAINT PK_TRANSPLAN PRIMARY KEY,
  TICKET         INTEGER,
  CRUISE_WORK    INTEGER,
  L_CRUISE_WORK  INTEGER,
  OLD_SEAT       INTEGER,
  NEW_SEAT       INTEGER,
  DAT            TIMESTAMP,
  CUR_DAT        DATE
);

/* Print errors and reservation releases (KOD 1). */
CREATE TABLE REPORT_ER (
  REPORT_ER  INTEGER NOT NULL CONSTRAINT PK_REPORT_ER PRIMARY KEY,
  TICKET     INTEGER,
  CASHIER    INTEGER,
  CHECKOUT   INTEGER,
  CHECK_INF  INTEGER,
  KOD        INTEGER,
  INF        VARCHAR(100),
  DAT        TIMESTAMP,
  CUR_DAT    DATE
);

/* ------------------------------------------------------ staff, cash desks */

/* Staff. PSW holds a salted hash, NULL until the first login sets it. */
CREATE TABLE CASHIER (
  CASHIER   INTEGER NOT NULL CONSTRAINT PK_CASHIER PRIMARY KEY,
  NOMER     VARCHAR(10),
  NAME      VARCHAR(50),
  PSW       VARCHAR(128),
  DISP      VARCHAR(1),
  KASSA     VARCHAR(1),
  ADM       VARCHAR(1),
  BUH       VARCHAR(1),
  MANAGER   VARCHAR(1),
  FIRED     VARCHAR(1),
  IN_WORK   VARCHAR(1),
  CHECKOUT  INTEGER,
  KOD       VARCHAR(20),
  KOD_ST    VARCHAR(7),
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

/* Cash desks; the key is the desk number of station.ini (0 is a valid desk). */
CREATE TABLE CHECKOUT (
  CHECKOUT     INTEGER NOT NULL CONSTRAINT PK_CHECKOUT PRIMARY KEY,
  NAME         VARCHAR(20),
  INF          VARCHAR(50),
  CRUISE_WORK  INTEGER,
  CUR_DAT      DATE,
  CNG_DAT      DATE
);

/* Shift reports of a cash desk; LAST_Z_OTCH NULL while open. */
CREATE TABLE Z_OTCH (
  Z_OTCH         INTEGER NOT NULL CONSTRAINT PK_Z_OTCH PRIMARY KEY,
  CASHIER        INTEGER,
  CHECKOUT       INTEGER,
  CHECK_INF      INTEGER,
  LAST_Z_OTCH    INTEGER,
  VIEW_OTCH      INTEGER,
  REST_SUMMA     NUMERIC(15,2),
  CLOSE_DAT      TIMESTAMP,
  CLOSE_CUR_DAT  DATE,
  DAT            TIMESTAMP,
  CUR_DAT        DATE,
  CNG_DAT        DATE
);

CREATE TABLE STORN (
  STORN      INTEGER NOT NULL CONSTRAINT PK_STORN PRIMARY KEY,
  CHECKOUT   INTEGER,
  CHECK_INF  INTEGER,
  CASHIER    INTEGER,
  DAT        TIMESTAMP,
  CUR_DAT    DATE,
  CNG_DAT    DATE
);

/* Further sales-side records; the system only re-points their CASHIER. */
CREATE TABLE COR_TICKET (
  COR_TICKET  INTEGER NOT NULL CONSTRAINT PK_COR_TICKET PRIMARY KEY,
  CASHIER     INTEGER,
  DAT         TIMESTAMP,
  CUR_DAT     DATE,
  CNG_DAT     DATE
);

CREATE TABLE DUES (
  DUES     INTEGER NOT NULL CONSTRAINT PK_DUES PRIMARY KEY,
  CASHIER  INTEGER,
  DAT      TIMESTAMP,
  CUR_DAT  DATE,
  CNG_DAT  DATE
);

CREATE TABLE IN_MONEY (
  IN_MONEY  INTEGER NOT NULL CONSTRAINT PK_IN_MONEY PRIMARY KEY,
  CASHIER   INTEGER,
  DAT       TIMESTAMP,
  CUR_DAT   DATE,
  CNG_DAT   DATE
);

CREATE TABLE RECT (
  RECT     INTEGER NOT NULL CONSTRAINT PK_RECT PRIMARY KEY,
  CASHIER  INTEGER,
  DAT      TIMESTAMP,
  CUR_DAT  DATE,
  CNG_DAT  DATE
);

/* -------------------------------------------------------------- cash orders */

/* Cash orders: VID '-' expense (the default), '+' receipt. KOD_DESTINATION
   is a carrier key (> 0) or a negated staff key; KOD_CAUSE a trip-sheet key
   or -1..-3 for the receipt grounds. */
CREATE TABLE CASH_ORDER (
  CASH_ORDER       INTEGER NOT NULL CONSTRAINT PK_CASH_ORDER PRIMARY KEY,
  VID              VARCHAR(1) DEFAULT '-',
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

/* Runs of the schedule's clean-up (CLEAR_INF): who ran it, when, and how
   many rows went. */
CREATE TABLE CLEAR_INF_LOG (
  CLEAR_INF_LOG    INTEGER NOT NULL CONSTRAINT PK_CLEAR_INF_LOG PRIMARY KEY,
  CASHIER          INTEGER,
  KOL              INTEGER,
  DAT              TIMESTAMP
);

COMMIT;
