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
  part
    text 0 0 68 center bold wrap 2 = setting.NStation
  part
    text 0 0 "Номер ведомости"
    text 0 16 20 bold = sheet.roll
    text 1 0 "Дата"
    text 1 5 10 = date(sheet.DAT)
    text 1 17 "Номер рейса"
    text 1 29 15 = sheet.Nomer
  part
    text 0 0 "Маршрут"
    text 0 8 60 wrap 2 = sheet.NameRoute
  part
    text 0 0 "Время отправления по расписанию"
    text 0 32 5 = time(sheet.Rs_Time_Dep)
    text 1 0 "Время отправления фактическое"
    text 1 32 5 = time(sheet.TIME_DEP_FACT)
  part
    text 0 0 "Перевозчик"
    text 0 11 57 wrap 3 = sheet.NameCarrier
  part
    text 0 0 "Марка автобуса"
    text 0 15 15 wrap 2 = sheet.Name_Mark_Bus
    text 0 31 "Гос номер"
    text 0 41 11 = sheet.NOMER_BUS
  part
    text 0 0 "БУЛ"
    text 0 4 10 = sheet.BUL
  part
    text 0 0 "Водитель "
    text 0 9 59 wrap 3 = sheet.FIO_DRIVER
  part
    hline 0 0 68
    text 1 0 "Дата"
    text 1 6 "Мес"
    text 2 6 "то"
    text 1 10 "Би"
    text 2 10 "лет"
    text 1 18 "Станция назначения"
    text 1 49 "Усл"
    text 2 49 "перев"
    text 1 60 "БГЖ$"
    hline 3 0 68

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
