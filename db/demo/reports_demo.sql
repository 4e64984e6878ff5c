/* Demo data of the reports database, to go with station_demo.sql; load it
   after db/reports.sql:
     isql-fb -q -ch UTF8 -i db/demo/reports_demo.sql PATH
   @STATION_DB@ stands for the path of the demo station database: replace it
   (for example with sed) before loading. The other stations' paths point at
   databases that do not exist here, so exchanges with them report errors.
   Reports codes of stations are the numbers of their station codes
   (STATION.KOD '0610001' = 610001); carriers are those of the station demo. */

INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES
  (1, 'Ростов-на-Дону, Главный автовокзал', '@STATION_DB@', 610001, 'T');
INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES
  (2, 'Волгодонск', 'localhost:/var/lib/firebird/data/volgodonsk.fdb', 610002, 'T');
INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES
  (3, 'Новочеркасск', 'localhost:/var/lib/firebird/data/novocherkassk.fdb', 610003, 'T');
INSERT INTO STATION (STATION, NAME, B_NAME, KOD_REPORT, IN_WORK) VALUES
  (4, 'Таганрог', 'localhost:/var/lib/firebird/data/taganrog.fdb', 610005, 'F');

INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (101, 'ООО «Донские автолинии»', 'F', 0);
INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (102, 'АО «Южавтотранс»', 'F', 0);
INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (103, 'ООО «Приазовье-Авто»', 'F', 0);
INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (104, 'ИП Григорян Артур Ашотович', 'F', 1);
INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (105, 'ООО «Кубань-Экспресс»', 'F', 1);
INSERT INTO CARRIER_ALL (CARRIER, NAME, LOCK, INTER) VALUES (106, 'ООО «Волга-Дон Транс»', NULL, 1);

/* proxies: for every route of a carrier, for one route (official number),
   expired, without end */
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES
  (1, 'Сергеев Иван Петрович', CURRENT_DATE + 180, 101, NULL);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES
  (2, 'Лебедев Олег Андреевич', CURRENT_DATE + 90, 102, 6108);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES
  (3, 'Ткаченко Виктор Степанович', CURRENT_DATE - 10, 105, NULL);
INSERT INTO PROXY (PROXY, NAME, DAT_END, CARRIER, NOMER_MNST) VALUES
  (4, 'Абрамов Руслан Маратович', NULL, 106, NULL);

/* today: a pay-out to carrier 101 booked at Волгодонск, dues of carrier 102 */
INSERT INTO DAY_LIMIT (DAY_LIMIT, STATION, CARRIER, SUMMA, CASH_ORDER, DAT_ORDER, CRUISE_WORK) VALUES
  (1, 610002, 101, 3200, -1, CURRENT_DATE, 0);
INSERT INTO DAY_DUES (DAY_DUES, CARRIER, DAT_OPER, SUMMA) VALUES (1, 102, CURRENT_DATE, 1500);

ALTER SEQUENCE GEN_STATION RESTART WITH 4;
ALTER SEQUENCE GEN_PROXY RESTART WITH 4;
ALTER SEQUENCE GEN_DAY_LIMIT RESTART WITH 1;
ALTER SEQUENCE GEN_DAY_DUES RESTART WITH 1;

COMMIT;
