# Failures report by trip kind: under each kind its failed trips and their
# number. Landscape A4, dot-matrix, 115 characters.

title   "Отчет о срывах по видам рейсов"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog no
param   MDat MDat1

band title
  text 2 36 18 "Отчет о срывах по  "
  text 2 55 33 = setting.NStation
  text 4 36 10 "за период"
  text 4 48 11 = MDat
  text 4 61 12 = MDat1

band row kinds
  text 1 2 36 = NameVid
  text 3 2 9 "Дата"
  text 3 12 12 "Время отправ"
  text 3 25 11 "Номер рейса"
  text 3 37 33 "Наим маршрута"
  text 3 71 33 "Перевозчик"
  text 3 105 9 center "Вид срыва"

band row failures master kinds
  text 0 2 9 = date(RDAT, 'dd.MM.yy')
  text 0 12 12 = time(RTIME_DEP)
  text 0 25 11 = trim(RNOMER)
  text 0 37 33 = trim(RNROUTE)
  text 0 71 33 = trim(RNCARRIER)
  text 0 105 9 center = trim(RSTATUS_REASON)

band footer failures
  text 1 2 6 "Итого"
  text 1 9 31 = kinds.NameVid
  text 1 41 10 = count(failures)
