# The stops of a trip with their times and the fare from the boarding
# station. Page report, portrait A4.

title   "Расписание рейса"
layout  page
paper   210 297
margins 15 10 10 10
font    "DejaVu Sans" 10
param   MNow MNomer MRoute

band title
  text 0 0 60 5 = MNow
  text 8 0 20 6 bold "Рейс №"
  text 8 20 25 6 bold = MNomer
  text 8 45 130 6 bold = MRoute

band header stops
  text 0 0 75 7 center frame bold "Станция"
  text 0 75 25 7 center frame bold "Прибытие"
  text 0 100 25 7 center frame bold "Стоянка"
  text 0 125 25 7 center frame bold "Отправление"
  text 0 150 30 7 center frame bold "Тариф"

band row stops
  text 0 0 75 6 frame = trim(RNAME)
  text 0 75 25 6 center frame = iif(time(RIN_TIME) = '00:00', '', time(RIN_TIME))
  text 0 100 25 6 center frame = iif(time(RPARKING_TIME) = '00:00', '', time(RPARKING_TIME))
  text 0 125 25 6 center frame = iif(time(ROUT_TIME) = '00:00', '', time(ROUT_TIME))
  text 0 150 30 6 right frame = money(Cost)

band pagefooter
  text 2 0 12 5 "Лист"
  text 2 12 30 5 = str(PAGE) + ' из ' + str(PAGES)
  text 2 60 12 5 "Рейс"
  text 2 72 25 5 = MNomer
  text 2 97 83 5 = MRoute
