# Trip sheet ("ведомость") of a departed trip: the tickets sold and reserved,
# the money due to the carrier and to the bus station, signed by the
# dispatcher. Two identical copies side by side on continuous paper for a
# dot-matrix printer; each copy is 52 characters wide.

title   "Ведомость"
layout  grid
paper   297.18 260.88
margins 15.24 0 4.5 4.5
columns 111
copies  0 59            # the left copy from column 0, the right one from column 59
rule    55              # the line between the copies
printdialog no
param   MCashier MCashier1

# Sums over the printed ticket rows.
let Items = sum(tickets, DopSumma + Price_Bg)     # baggage and extra items
let Fares = sum(tickets, Price_Pr)
let S = Items + Fares                              # "На сумму"
let A = ROUND_2(Items * sheet.Bg_Proc / 100 + Fares * sheet.Ret_Price / 100)   # the station's part
let C = S - A                                      # due to the carrier

# Each title line is a part of its own: a long value breaks onto further lines
# and moves what follows down, so nothing of it is cut.
band title
  part
    text 0 0 52 center bold wrap 2 = setting.NStation
  part
    text 0 0 "Номер ведомости"
    text 0 16 20 bold = sheet.roll
    text 1 0 "Дата"
    text 1 5 10 = date(sheet.DAT)
    text 1 17 "Номер рейса"
    text 1 29 15 = sheet.Nomer
  part
    text 0 0 "Маршрут"
    text 0 8 44 wrap 2 = sheet.NameRoute
  part
    text 0 0 "Время отправления по расписанию"
    text 0 32 5 = time(sheet.Rs_Time_Dep)
    text 1 0 "Время отправления фактическое"
    text 1 32 5 = time(sheet.TIME_DEP_FACT)
  part
    text 0 0 "Перевозчик"
    text 0 11 41 wrap 3 = sheet.NameCarrier
  part
    text 0 0 "ЕГРЮЛ :"
    text 0 8 20 = sheet.Kod_Carrier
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
    text 0 9 43 wrap 3 = sheet.FIO_DRIVER
  part
    hline 0 0 52
    text 1 0 "Дата"
    text 1 6 "Мес"
    text 2 6 "то"
    text 1 10 "Би"
    text 2 10 "лет"
    text 1 18 "Станция назначения"
    text 1 37 "Усл"
    text 2 37 "перев"
    text 1 46 "БГЖ$"
    hline 3 0 52

# One ticket: the boarding stop above it when it is not this station, the
# discount document and the passenger's document below it when present.
band row tickets
  part when NameFrom_St <> ''
    text 0 0 52 center = NameFrom_St
  part
    text 0 0 5 = date(DAT, 'dd.MM')
    text 0 6 3 center = iif(SEAT = 0 or (COPY = 1 and trim(sheet.TRANSIT) = ''), '', SEAT)
    text 0 10 7 = iif(CHECK_INF = 0, '', CHECK_INF)
    text 0 18 18 = NameTo_St
    text 0 37 8 right = iif(PREV_TICKET = 3, '', money(Price_Pr))
    text 0 46 6 center = money(Price_Bg + DopSumma)
  part when trim(DOC_DISCOUNT) <> ''
    text 0 2 50 wrap 2 = trim(DOC_DISCOUNT)
  part when Document <> ''
    text 0 2 50 wrap 2 = Document

band header destinations
  hline 0 0 52
  text 1 0 "По станциям назначения"
band row destinations
  text 0 2 36 = NStation
  text 0 39 5 = Inf_Inf
  text 0 46 4 right = KOL

band header boarding
  text 1 0 "По станциям отправления"
band row boarding
  text 0 2 42 = NStation
  text 0 46 4 right = KOL

band header transfers when count(transfers) > 0
  text 1 0 "Информация о пересадках"
band row transfers
  text 0 2 "Билет"
  text 0 8 10 = RCHECK_INF
  text 0 19 "Место"
  text 0 25 4 = RSEAT
  text 1 2 "Пересажен с рейса"
  text 1 20 15 = RNOMER_OLD
  text 1 36 "с места"
  text 1 44 4 = RSEAT_OLD

band summary
  part
    hline 0 0 52
    text 1 0 "Итого продано билетов"
    text 1 22 5 = count(tickets)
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
    text 0 0 52 wrap 3 = '(' + RETSTRSUM(C, 1) + ')'
  part
    text 1 0 "Диспетчер"
    text 1 10 26 = iif(COPY = 1, MCashier, MCashier1)
    text 1 37 "_______________"
