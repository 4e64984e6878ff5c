# Dispatcher's log of a period by trip kind: under each kind's name its
# trips, part one with times, carrier and bus, part two with driver, waybill
# and money and a total per kind. Landscape A4, dot-matrix, 115 characters.

title   "Диспетчерский журнал по видам рейсов"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog yes
param   MDat MDat1 MDat2 MDat3

band title
  text 3 8 24 "Диспетчерский журнал по"
  text 3 32 22 = setting.NStation
  text 3 55 10 "за период"
  text 3 66 11 = MDat
  text 3 78 11 = MDat2

band row kinds
  text 1 3 44 = NameVid
  text 2 2 5 "Дата"
  text 3 2 5 "отпр"
  text 2 8 5 "Время"
  text 3 8 5 "отпр"
  text 2 14 5 "Номер"
  text 3 14 5 "рейса"
  text 2 20 27 "Наименование маршрута"
  text 2 48 5 "Факт"
  text 3 48 5 "вр пр"
  text 2 54 5 "Факт"
  text 3 54 5 "вр от"
  text 2 60 32 "Перевозчик"
  text 2 93 12 "Марка"
  text 3 93 12 "машины"
  text 2 105 3 center "Вме"
  text 3 105 3 center "тим"
  text 2 109 6 center "Гос"
  text 3 109 6 center "номер"

band row trips master kinds
  text 0 2 5 = date(RDAT, 'dd.MM')
  text 0 8 5 = time(RTIME_DEP)
  text 0 14 5 = trim(RNOMER)
  text 0 20 27 = trim(RNROUTE)
  text 0 48 5 = time(RTIME_OBR)
  text 0 54 5 = time(RTIME_FACT)
  text 0 60 32 = trim(RNCARRIER)
  text 0 93 12 = trim(RNMARK_BUS)
  text 0 105 3 center = RSEAT
  text 0 109 6 center = trim(RNOMER_BUS)

band footer trips
  hline 0 4 90

band footer kinds
  hline 0 4 91

band header kinds2
  text 3 8 24 "Диспетчерский журнал по"
  text 3 33 23 = setting.NStation
  text 3 57 9 "за период"
  text 3 67 11 = MDat1
  text 3 79 11 = MDat3

band row kinds2 data kinds
  text 1 3 44 = NameVid
  text 3 1 5 "Дата"
  text 4 1 5 "отпр"
  text 3 7 5 "Время"
  text 4 7 5 "отпр"
  text 3 13 5 "Номер"
  text 4 13 5 "рейса"
  text 3 19 22 "ФИО Водителя"
  text 3 42 6 center "БУЛ"
  text 3 48 12 "      Услуги"
  text 4 48 12 "    перевозч"
  text 3 61 12 "   Автостанц"
  text 4 61 12 "   сбор"
  text 3 74 5 " Кол"
  text 4 74 5 " баг"
  text 3 80 12 "Стоим багажа"
  text 3 93 13 "Предв продажа"
  text 3 107 7 center "Кол бил"

band row trips2 data trips master kinds2
  text 0 1 5 = date(RDAT, 'dd.MM')
  text 0 7 5 = time(RTIME_DEP)
  text 0 13 5 = trim(RNOMER)
  text 0 19 22 = trim(RFIO_DRIVER)
  text 0 42 6 center = trim(RBUL)
  text 0 48 12 right = RPRICE
  text 0 61 12 right = RST_TAKE
  text 0 74 5 center = RBAG
  text 0 80 12 right = RSUM_BAG
  text 0 93 13 right = RKOMISSION
  text 0 107 7 center = RKOL

# The kind's total: the sums of the lines printed above it.
band footer trips2
  text 1 3 8 "Итого по "
  text 1 12 25 = kinds2.NameVid
  text 1 38 4 center = count(trips2)
  text 1 48 12 right = kinds2.PRICE
  text 1 61 12 right = kinds2.ST_TAKE
  text 1 74 5 center = kinds2.BAG
  text 1 80 12 right = kinds2.SUM_BAG
  text 1 93 13 right = kinds2.KOMISSION
  text 1 107 7 center = kinds2.KOL
