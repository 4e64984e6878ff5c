# Trip sheet for e-mail: one copy of the trip sheet on portrait paper,
# exported to RTF and mailed. The station's part is a flat tenth.

title   "Ведомость для отправки по почте"
layout  grid
paper   228.6 296.86
margins 12.7 4.5 15.24 13.49
columns 83
copies  8               # the text starts in column 8
printdialog no
param   MCashier

let Items = sum(tickets, DopSumma + Price_Bg)
let S = Items + sum(tickets, Price_Pr)
let A = ROUND_2(S * 0.1)
let C = S - A

band title
  text 0 0 68 center bold = setting.NStation
  text 1 0 "Номер ведомости"
  text 1 16 20 bold = sheet.roll
  text 2 0 "Дата"
  text 2 5 10 = date(sheet.DAT)
  text 2 17 "Номер рейса"
  text 2 29 15 = sheet.Nomer
  text 3 0 "Маршрут"
  text 3 8 60 = sheet.NameRoute
  text 4 0 "Время отправления по расписанию"
  text 4 32 5 = time(sheet.Rs_Time_Dep)
  text 5 0 "Время отправления фактическое"
  text 5 32 5 = time(sheet.TIME_DEP_FACT)
  text 6 0 "Перевозчик"
  text 6 11 57 = sheet.NameCarrier
  text 7 0 "Марка автобуса"
  text 7 15 15 = sheet.Name_Mark_Bus
  text 7 31 "Гос номер"
  text 7 41 11 = sheet.NOMER_BUS
  text 8 0 "БУЛ"
  text 8 4 10 = sheet.BUL
  text 9 0 "Водитель "
  text 9 9 59 = sheet.FIO_DRIVER
  hline 10 0 68
  text 11 0 "Дата"
  text 11 6 "Мес"
  text 12 6 "то"
  text 11 10 "Би"
  text 12 10 "лет"
  text 11 18 "Станция назначения"
  text 11 49 "Усл"
  text 12 49 "перев"
  text 11 60 "БГЖ$"
  hline 13 0 68

band row tickets
  part
    text 0 0 5 = date(DAT, 'dd.MM')
    text 0 6 3 center = iif(SEAT = 0, '', SEAT)
    text 0 10 7 = iif(CHECK_INF = 0, '', CHECK_INF)
    text 0 18 30 = NameTo_St
    text 0 49 10 right = iif(PREV_TICKET = 3, '', money(Price_Pr))
    text 0 60 8 center = iif(PREV_TICKET = 3, '', money(Price_Bg + DopSumma))
  part when trim(DOC_DISCOUNT) <> ''
    text 0 2 50 wrap 2 = trim(DOC_DISCOUNT)

band header destinations
  hline 0 0 68
  text 1 0 "По станциям назначения"
band row destinations
  text 0 2 50 = NStation
  text 0 60 4 right = KOL

band summary
  part
    hline 0 0 68
    text 1 0 "Итого продано билетов"
    text 1 22 5 = sheet.Sel_Seat
    text 1 27 ",багаж"
    text 1 34 5 = sum(tickets, BAGGAGE + DopKol)
    text 2 0 "На сумму"
    text 2 30 12 right = money(S)
    text 3 0 "Перевозчику"
    text 3 30 12 right = money(C)
    text 4 0 "Автостанции"
    text 4 30 12 right = money(A)
    text 5 0 "Итого к расчетам перевозчику"
    text 5 30 12 right bold = money(C)
  part when RETSTRSUM(C, 1) <> ''
    text 0 0 68 wrap 2 = '(' + RETSTRSUM(C, 1) + ')'
  part
    text 1 0 "Диспетчер"
    text 1 10 30 = MCashier
