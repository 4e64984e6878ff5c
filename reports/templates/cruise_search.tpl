# The trips from this station to a destination on a date. Landscape A4,
# dot-matrix, 115 characters.

title   "Список рейсов до станции"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog no
param   MNow MSt

band header found
  text 1 2 20 = MNow
  text 2 2 20 "Станция отправления"
  text 2 23 40 = setting.NStation
  text 3 2 24 "Список рейсов до станции"
  text 3 27 40 = MSt
  text 5 2 6 "Отправ"
  text 6 2 6 "ление"
  text 5 9 5 "Прибы"
  text 6 9 5 "тие"
  text 5 15 8 "Рейс"
  text 5 24 28 "Маршрут"
  text 5 53 22 "Перевозчик"
  text 5 76 27 "Периодичность"
  text 5 104 10 right "Ст билета"
  hline 7 2 113

band row found
  text 0 2 6 = time(RTIME_DEPT)
  text 0 9 5 = time(RTIME_ARR)
  text 0 15 8 = trim(RNOMER)
  text 0 24 28 = NameRoute
  text 0 53 22 = NameCarrier
  text 0 76 27 = Inf_Period
  text 0 104 10 right = money(RPRICE)
