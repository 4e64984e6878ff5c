# Annex to the trip sheet: the extra baggage tickets sold for the trip, with
# the money due to the carrier and to the station. Two copies side by side on
# the trip sheet's continuous paper; direct printing shows the print dialog.

title   "Приложение к ведомости"
layout  grid
paper   297.18 260.88
margins 15.24 0 4.5 4.5
columns 111
copies  0 59
rule    55
printdialog yes

let Total = sum(bgtickets, SUMMA)
let Station = Total * setting.ST_TAKE / 100
let Carrier = Total * (1 - setting.ST_TAKE / 100)

band title
  part
    text 0 0 52 center bold wrap 2 = setting.NStation
  part
    text 0 0 "Приложение к ведомости"
    text 0 23 12 bold = bgsheet.CRUISE_WORK
    text 1 0 "Дата"
    text 1 5 8 = date(bgsheet.DAT, 'dd.MM.yy')
    text 1 17 "Номер рейса"
    text 1 29 15 = bgsheet.NOMER
  part
    text 0 0 "Маршрут"
    text 0 8 44 wrap 2 = bgsheet.NameRoute
  part
    text 0 0 "Время отправления по расписанию"
    text 0 32 5 = time(bgsheet.TIME_DEP)
    text 1 0 "Время отправления фактическое"
    text 1 32 5 = time(bgsheet.TIME_DEP_FACT)
  part
    text 0 0 "Перевозчик"
    text 0 11 41 wrap 3 = bgsheet.NameCarrier
  part
    text 0 0 "Гос номер"
    text 0 10 11 = bgsheet.NOMER_BUS
  part
    text 0 0 "БУЛ"
    text 0 4 10 = bgsheet.BUL
  part
    text 0 0 "Водитель "
    text 0 9 43 wrap 3 = bgsheet.FIO_DRIVER
  part
    hline 0 0 52
    text 1 0 "Дата"
    text 1 6 "Место"
    text 1 12 "Билет"
    text 1 20 18 = iif(COPY = 1, 'Станция назначения', 'Станция назнач')
    text 1 39 "Баг"
    text 2 39 "билет"
    text 1 46 "Сумма"
    text 2 46 "баг"
    hline 3 0 52

band row bgtickets
  text 0 0 5 = date(CUR_DAT, 'dd.MM')
  text 0 6 5 center = SEAT_R
  text 0 12 7 = CHECK_INF_SEL
  text 0 20 18 = NameStTo
  text 0 39 6 = CHECK_INF
  text 0 46 6 right = money(SUMMA)

band summary
  part
    hline 0 0 52
    text 1 0 "Итого продано багажных билетов"
    text 1 31 5 = count(bgtickets)
    text 2 0 "На сумму"
    text 2 30 12 right = money(Total)
    text 3 0 "Перевозчику"
    text 3 30 12 right = money(Carrier)
    text 4 0 "Автостанции"
    text 4 30 12 right = money(Station)
    text 5 0 "Итого к расчетам перевозчику"
    text 5 30 12 right bold = money(Carrier)
  part when RETSTRSUM(Carrier, 1) <> ''
    text 0 0 52 wrap 3 = '(' + RETSTRSUM(Carrier, 1) + ')'
