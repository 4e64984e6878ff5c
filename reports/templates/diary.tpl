# Dispatcher's log of a period: part one the trips with their times,
# carrier and bus, part two the same trips with driver, waybill and money.
# Both parts on the same paper, one after the other. Landscape A4 on a
# dot-matrix printer, 115 characters a line.

title   "Диспетчерский журнал"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog yes
param   MDat MDat1 MDat2 MDat3

band header trips
  text 3 8 24 "Диспетчерский журнал по"
  text 3 33 19 = setting.NStation
  text 3 53 9 "за период"
  text 3 63 10 = MDat
  text 3 74 11 = MDat2
  text 5 3 5 "Дата"
  text 6 3 5 "отпр"
  text 5 9 5 "Время"
  text 6 9 5 "отпр"
  text 5 15 5 "Номер"
  text 6 15 5 "рейса"
  text 5 21 26 "Наименование маршрута"
  text 5 48 5 "Факт"
  text 6 48 5 "вр пр"
  text 5 54 5 "Факт"
  text 6 54 5 "вр от"
  text 5 60 32 "Перевозчик"
  text 5 93 12 "Марка"
  text 6 93 12 "машины"
  text 5 105 3 center "Вме"
  text 6 105 3 center "тим"
  text 5 109 6 center "Гос"
  text 6 109 6 center "номер"
  hline 7 3 112

band row trips
  text 0 3 5 = date(RDAT, 'dd.MM')
  text 0 9 5 = time(RTIME_DEP)
  text 0 15 5 = trim(RNOMER)
  text 0 21 26 = trim(RNROUTE)
  text 0 48 5 = time(RTIME_OBR)
  text 0 54 5 = time(RTIME_FACT)
  text 0 60 32 = trim(RNCARRIER)
  text 0 93 12 = trim(RNMARK_BUS)
  text 0 105 3 center = RSEAT
  text 0 109 6 center = trim(RNOMER_BUS)

band footer trips
  hline 0 4 90

band header part2
  text 3 7 24 "Диспетчерский журнал по"
  text 3 32 23 = setting.NStation
  text 3 56 10 "за период"
  text 3 67 11 = MDat1
  text 3 79 11 = MDat3
  text 5 2 5 "Дата"
  text 6 2 5 "отпр"
  text 5 8 5 "Время"
  text 6 8 5 "отпр"
  text 5 14 5 "Номер"
  text 6 14 5 "рейса"
  text 5 20 21 "ФИО Водителя"
  text 5 42 6 center "БУЛ"
  text 5 48 12 "      Услуги"
  text 6 48 12 "    перевозч"
  text 5 61 12 "   Автостанц"
  text 6 61 12 "   сбор"
  text 5 74 5 " Кол"
  text 6 74 5 " баг"
  text 5 80 12 "Стоим багажа"
  text 5 93 13 "Предв продажа"
  text 5 107 7 center "Кол бил"
  hline 7 2 112

band row part2 data trips
  text 0 2 5 = date(RDAT, 'dd.MM')
  text 0 8 5 = time(RTIME_DEP)
  text 0 14 5 = trim(RNOMER)
  text 0 20 21 = trim(RFIO_DRIVER)
  text 0 42 6 center = trim(RBUL)
  text 0 48 12 right = RPRICE
  text 0 61 12 right = RST_TAKE
  text 0 74 5 center = RBAG
  text 0 80 12 right = RSUM_BAG
  text 0 93 13 right = RKOMISSION
  text 0 107 7 center = RKOL
