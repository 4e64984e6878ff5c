# Totals of the dispatcher's log by trip kind: the trips listed in the log,
# departed and failed, and the money of their tickets. Landscape A4,
# dot-matrix, 115 characters.

title   "Итоги диспетчерского журнала"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog yes
param   MDat1 MDat2

band header kinds
  text 3 7 23 "Диспетчерский журнал по"
  text 3 31 21 = setting.NStation
  text 3 53 10 "за период"
  text 3 64 11 = MDat1
  text 3 76 11 = MDat2
  text 5 3 32 "Тип рейса"
  text 5 36 7 center "Всего"
  text 5 44 6 center "Отп"
  text 5 52 7 center "Срыв"
  text 5 60 11 "      Усл"
  text 6 60 11 "    перев"
  text 5 72 10 "Ст сбор"
  text 5 83 5 " БГЖ"
  text 5 89 11 "БГЖ$"
  text 5 102 8 center "БЛТ"
  hline 7 3 107

band row kinds
  text 0 3 32 = NameVid
  text 0 36 7 center = RIt
  text 0 44 6 center = Ro
  text 0 52 7 center = Rs
  text 0 60 11 right = PRICE
  text 0 72 10 right = ST_TAKE
  text 0 83 5 center = BAG
  text 0 89 11 right = SUM_BAG
  text 0 102 8 center = KOL

band footer kinds
  hline 0 3 107
  text 1 3 32 "Итого по документу"
  text 1 36 7 center = total.RIt
  text 1 44 6 center = total.Ro
  text 1 52 7 center = total.Rs
  text 1 60 11 right = total.PRICE
  text 1 72 10 right = total.ST_TAKE
  text 1 83 5 center = total.BAG
  text 1 89 11 right = total.SUM_BAG
  text 1 102 8 center = total.KOL
