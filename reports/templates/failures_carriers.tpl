# Failures report by carrier: for each carrier of the period its failed
# trips and their number, with the legend of the first six codes beside the
# total. Landscape A4, dot-matrix, 115 characters.

title   "Отчет о срывах по перевозчикам"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog no
param   MDat MDat1

band row carriers
  text 0 36 18 "Отчет о срывах по "
  text 0 55 29 = setting.NStation
  text 1 34 10 "за период"
  text 1 46 11 = MDat
  text 1 59 12 = MDat1
  text 2 4 110 center = FullName
  text 3 4 9 "Дата"
  text 3 14 12 "Время отправ"
  text 3 27 11 "Номер рейса"
  text 3 39 33 "Наим маршрута"
  text 3 73 11 "Вид срыва"

band row cfailures master carriers
  text 0 4 9 = date(RDAT, 'dd.MM.yy')
  text 0 14 12 = time(RTIME_DEP)
  text 0 27 11 = trim(RNOMER)
  text 0 39 33 = trim(RNROUTE)
  text 0 73 11 center = trim(RSTATUS_REASON)

band footer cfailures
  text 1 4 22 "Итого по перевозчику"
  text 1 27 7 = count(cfailures)
  text 1 63 25 "С1-Срыв рейса"
  text 2 63 25 "С2-Срыв по тех. неиспр."
  text 3 63 25 "С3-Окончание разрешения"
  text 1 89 25 "С4-Срыв по бездорожью"
  text 2 89 25 "С5-Отмена по Т/Ф"
  text 3 89 25 "С6-Форс-мажор"
  hline 4 42 56
