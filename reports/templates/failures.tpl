# Failures report of a period: every failed trip with its reason code,
# then the legend of the codes. Landscape A4, dot-matrix, 115 characters.

title   "Отчет о срывах рейсов"
layout  grid
paper   297.18 211.40
margins 2.54 2.54 4.5 4.5
columns 115
printdialog no
param   MDat MDat1

band header failures
  text 2 36 18 "Отчет о срывах по "
  text 2 55 27 = setting.NStation
  text 4 36 10 "за период"
  text 4 48 11 = MDat
  text 4 61 12 = MDat1
  text 6 2 9 "Дата"
  text 6 12 12 "Время отправ"
  text 6 25 11 "Номер рейса"
  text 6 37 33 "Наим маршрута"
  text 6 71 33 "Перевозчик"
  text 6 105 9 center "Вид срыва"
  hline 7 2 112

band row failures
  text 0 2 9 = date(RDAT, 'dd.MM.yy')
  text 0 12 12 = time(RTIME_DEP)
  text 0 25 11 = trim(RNOMER)
  text 0 37 33 = trim(RNROUTE)
  text 0 71 33 = trim(RNCARRIER)
  text 0 105 9 center = trim(RSTATUS_REASON)

band footer failures
  text 3 5 32 "С1-Срыв рейса"
  text 4 5 32 "С2-Срыв по тех. неиспр."
  text 5 5 32 "С3-Окончание разрешения"
  text 6 5 32 "С4-Срыв по бездорожью"
  text 7 5 32 "С5-Отмена по Т/Ф"
  text 8 5 32 "С6-Форс-мажор"
  text 9 5 32 "С7-Срыв транзитного рейса"
  text 10 5 32 "С8-Незаезд"
  text 11 5 32 "С9-Неоплата АС услуг "
