# The trip list: every trip of the list on the screen with its periodicity.
# Landscape A4, dot-matrix, 115 characters.

title   "Список рейсов"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog no
param   MNow

band header trips
  text 1 2 20 = MNow
  text 1 45 13 "Список рейсов"
  text 3 2 6 "Отправ"
  text 4 2 6 "ление"
  text 3 9 5 "Прибы"
  text 4 9 5 "тие"
  text 3 15 8 "Рейс"
  text 3 24 30 "Маршрут"
  text 3 55 22 "Перевозчик"
  text 3 78 14 "Марка "
  text 4 78 14 "автомобиля"
  text 3 93 22 "Периодичность"
  hline 5 2 113

band row trips
  text 0 2 6 = iif(time(RTIME_DEP) = '00:00', '', time(RTIME_DEP))
  text 0 9 5 = time(RTIME_ARR)
  text 0 15 8 = trim(RNOMER)
  text 0 24 30 = trim(RNROUTE)
  text 0 55 22 = trim(RNCARRIER)
  text 0 78 14 = trim(RNMARK_BUS)
  text 0 93 22 = InfPeriod
