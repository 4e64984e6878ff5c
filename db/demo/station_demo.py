#!/usr/bin/env python3
"""Writes station_demo.sql, the demo data of the station database.

The timetable (stations, routes with distances, trips) is declared below;
stops, stop times, fares and leg distances are derived from it. Every date
in the output is relative to CURRENT_DATE, so the demo is current whenever
it is loaded. Run it after changing the tables here:

    python3 db/demo/station_demo.py
"""

import os

OWN = 1  # this bus station

# key, name, code (7 digits: "0" + the station's reports code), rank,
# database path of another bus station (None for plain stops)
STATIONS = [
    (1, "Ростов-на-Дону, Главный автовокзал", "0610001", "АС", None),
    (2, "Аксай", "0610101", "ОСТ", None),
    (3, "Новочеркасск", "0610003", "АС", "localhost:/var/lib/firebird/data/novocherkassk.fdb"),
    (4, "Шахты", "0610004", "АС", None),
    (5, "Красный Сулин", "0610105", "ОСТ", None),
    (6, "Каменск-Шахтинский", "0610006", "АС", None),
    (7, "Миллерово", "0610007", "АС", None),
    (8, "Богучар", "0360108", "ОСТ", None),
    (9, "Павловск", "0360109", "ОСТ", None),
    (10, "Воронеж", "0360001", "АС", None),
    (11, "Москва", "0770001", "АС", None),
    (12, "Батайск", "0610112", "ОСТ", None),
    (13, "Кущёвская", "0230113", "ОСТ", None),
    (14, "Павловская", "0230114", "ОСТ", None),
    (15, "Кореновск", "0230115", "ОСТ", None),
    (16, "Краснодар", "0230001", "АС", None),
    (17, "Зерноград", "0610017", "АС", None),
    (18, "Егорлыкская", "0610118", "ОСТ", None),
    (19, "Целина", "0610119", "ОСТ", None),
    (20, "Сальск", "0610020", "АС", None),
    (21, "Песчанокопское", "0610121", "ОСТ", None),
    (22, "Ставрополь", "0260001", "АС", None),
    (23, "Багаевская", "0610123", "ОСТ", None),
    (24, "Семикаракорск", "0610124", "ОСТ", None),
    (25, "Волгодонск", "0610002", "АС", "localhost:/var/lib/firebird/data/volgodonsk.fdb"),
    (26, "Константиновск", "0610126", "ОСТ", None),
    (27, "Морозовск", "0610027", "АС", None),
    (28, "Суровикино", "0340128", "ОСТ", None),
    (29, "Калач-на-Дону", "0340129", "ОСТ", None),
    (30, "Волгоград", "0340001", "АС", None),
    (31, "Чалтырь", "0610131", "ОСТ", None),
    (32, "Покровское", "0610132", "ОСТ", None),
    (33, "Таганрог", "0610005", "АС", "localhost:/var/lib/firebird/data/taganrog.fdb"),
    (34, "Азов", "0610034", "АС", None),
    (35, "Ейск", "0230035", "АС", None),
    (36, "Пятигорск", "0260036", "АС", None),
    (37, "Владикавказ", "0150001", "АС", None),
    (38, "Ереван", "0000051", "АС", None),
    (39, "Цимлянск", "0610139", "ОСТ", None),
    (40, "Элиста", "0080001", "АС", None),
    (41, "Пролетарск", "0610141", "ОСТ", None),
    (42, "Кагальницкая", "0610142", "ОСТ", None),
    (43, "Матвеев Курган", "0610143", "ОСТ", None),
    (44, "Куйбышево", "0610144", "ОСТ", None),
    (45, "Зверево", "0610145", "ОСТ", None),
    (46, "Поворот на Весёлый", "0610146", "ПОВ", None),
]

# key, name, registry code (ЕГРЮЛ), reports code, address, director, phone
CARRIERS = [
    (1, "ООО «Донские автолинии»", "1026100000011", 101, "г. Ростов-на-Дону, ул. Текучёва, 12",
     "Коваленко Игорь Васильевич", "+7 (863) 210-11-01"),
    (2, "АО «Южавтотранс»", "1026100000022", 102, "г. Ростов-на-Дону, ул. Вавилова, 54",
     "Мельников Андрей Юрьевич", "+7 (863) 210-22-02"),
    (3, "ООО «Приазовье-Авто»", "1026100000033", 103, "г. Таганрог, ул. Москатова, 8",
     "Гончаренко Светлана Ивановна", "+7 (8634) 31-33-03"),
    (4, "ИП Григорян Артур Ашотович", "3046100000044", 104, "г. Ростов-на-Дону, ул. Нансена, 99",
     "Григорян Артур Ашотович", "+7 (928) 100-44-04"),
    (5, "ООО «Кубань-Экспресс»", "1022300000055", 105, "г. Краснодар, ул. Уральская, 75",
     "Шевченко Дмитрий Олегович", "+7 (861) 230-55-05"),
    (6, "ООО «Волга-Дон Транс»", "1023400000066", 106, "г. Волгоград, ул. Бакинская, 2",
     "Абрамов Руслан Маратович", "+7 (8442) 34-66-06"),
]

# key, name, seats, standing places
MODELS = [
    (1, "ПАЗ-4234", 30, 20),
    (2, "ГАЗель Next", 19, 0),
    (3, "Mercedes-Benz Sprinter", 20, 0),
    (4, "КАвЗ-4238", 31, 0),
    (5, "Higer KLQ6128LQ", 53, 0),
    (6, "Yutong ZK6122H9", 51, 0),
    (7, "Neoplan Tourliner", 49, 0),
    (8, "Setra S 415 HD", 49, 0),
]

# key, plate, model, carrier
BUSES = [
    (1, "А101ВС161", 1, 1), (2, "А102ВС161", 1, 1), (3, "В214КМ161", 2, 1),
    (4, "Е345ОР761", 4, 2), (5, "К456РС161", 6, 2), (6, "М567ТУ161", 5, 2),
    (7, "Н678ХА61", 3, 3), (8, "О789АВ161", 1, 3), (9, "Р890ВЕ161", 8, 4),
    (10, "С901КМ123", 7, 5), (11, "Т012НО123", 6, 5), (12, "У123РС134", 5, 6),
    (13, "Х234ТУ134", 6, 6), (14, "А345ХА761", 2, 1), (15, "В456АВ761", 4, 3),
]

# key, route number, official number, kind, carrier, model, bus, stand,
# stops as (station, km from the first stop)
ROUTES = [
    (1, "1", 5101, "ПРГ", 1, 1, 1, 1, [(1, 0), (2, 18), (3, 42)]),
    (2, "2", 5102, "ПРГ", 3, 4, 15, 2, [(1, 0), (12, 14), (34, 45)]),
    (3, "3", 5103, "ВНР", 3, 3, 7, 3, [(1, 0), (31, 22), (32, 48), (33, 72)]),
    (4, "4", 5104, "ВНР", 2, 4, 4, 4, [(1, 0), (2, 18), (4, 75), (5, 105), (45, 120), (6, 145)]),
    (5, "5", 5105, "ВНР", 2, 6, 5, 5, [(1, 0), (23, 45), (24, 105), (25, 215), (39, 230)]),
    (6, "6", 5106, "ВНР", 1, 2, 3, 6,
     [(1, 0), (12, 14), (42, 50), (17, 70), (18, 125), (19, 150), (46, 165), (20, 185)]),
    (7, "7", 6107, "МЖР", 5, 7, 10, 7, [(1, 0), (12, 14), (13, 85), (14, 140), (15, 215), (16, 275)]),
    (8, "8", 6108, "МЖР", 2, 5, 6, 8, [(1, 0), (12, 14), (17, 70), (21, 190), (22, 340)]),
    (9, "9", 6109, "МЖР", 6, 5, 12, 9,
     [(1, 0), (3, 42), (26, 150), (27, 255), (28, 330), (29, 395), (30, 470)]),
    (10, "10", 6110, "МЖР", 2, 6, 5, 10,
     [(1, 0), (4, 75), (6, 145), (7, 215), (8, 330), (9, 435), (10, 560)]),
    (11, "11", 6111, "МЖР", 6, 6, 13, 11, [(1, 0), (17, 70), (20, 185), (41, 230), (40, 400)]),
    (12, "12", 6112, "МЖР", 3, 4, 15, 12, [(1, 0), (34, 45), (35, 230)]),
    (13, "13", 7113, "МЖД", 4, 8, 9, 12, [(1, 0), (22, 340), (36, 500), (37, 680), (38, 980)]),
    (14, "14", 6114, "МЖР", 5, 6, 11, 7,
     [(16, 0), (12, 260), (1, 275), (6, 420), (10, 835), (11, 1350)]),
    (15, "15", 5115, "ВНР", 3, 3, 7, 3, [(33, 0), (32, 24), (31, 50), (1, 72)]),
    (16, "16", 5116, "ВНР", 2, 6, 5, 5, [(25, 0), (24, 110), (23, 170), (1, 215)]),
]

ROUTE_NAMES = {
    1: "Ростов-на-Дону — Новочеркасск", 2: "Ростов-на-Дону — Азов",
    3: "Ростов-на-Дону — Таганрог", 4: "Ростов-на-Дону — Каменск-Шахтинский",
    5: "Ростов-на-Дону — Цимлянск", 6: "Ростов-на-Дону — Сальск",
    7: "Ростов-на-Дону — Краснодар", 8: "Ростов-на-Дону — Ставрополь",
    9: "Ростов-на-Дону — Волгоград", 10: "Ростов-на-Дону — Воронеж",
    11: "Ростов-на-Дону — Элиста", 12: "Ростов-на-Дону — Ейск",
    13: "Ростов-на-Дону — Ереван", 14: "Краснодар — Москва",
    15: "Таганрог — Ростов-на-Дону", 16: "Волгодонск — Ростов-на-Дону",
}

# route, departure from this station (from the first stop for trips that end
# here), periodicity code (None = cancelled), periodicity data, extras
D = 0  # daily
TRIPS = [
    (1, "05:40", D, None, {}), (1, "07:10", D, None, {}), (1, "08:40", D, None, {}),
    (1, "10:10", D, None, {}), (1, "12:10", D, None, {}), (1, "14:10", D, None, {}),
    (1, "16:10", D, None, {}), (1, "18:10", D, None, {}), (1, "20:40", D, None, {}),
    (2, "06:20", D, None, {}), (2, "09:20", D, None, {}), (2, "13:20", D, None, {}),
    (2, "17:20", D, None, {}), (2, "22:10", D, None, {}), (2, "15:20", 14, None, {}),
    (2, "11:20", D, None, {"outdat": -30}),
    (3, "06:00", D, None, {}), (3, "08:30", D, None, {}), (3, "11:30", 6, None, {}),
    (3, "15:00", D, None, {}), (3, "19:00", D, None, {}), (3, "23:15", 7, None, {}),
    (3, "13:00", D, None, {"indat": 10}),
    (4, "07:45", D, None, {}), (4, "10:30", D, None, {}), (4, "13:45", 2, "1,3,5", {}),
    (4, "18:45", D, None, {}),
    (5, "06:50", D, None, {}), (5, "14:50", 3, "7", {}),
    (6, "07:30", D, None, {"calc_tarif": 1}), (6, "12:40", 1, None, {}), (6, "16:50", D, None, {}),
    (6, "09:50", 2, "6,7", {}), (6, "21:00", None, None, {}),
    (7, "00:40", D, None, {}), (7, "04:30", D, None, {}),
    (7, "09:00", D, None, {"bron": (1, 2, 55, "Бронь перевозчика")}),
    (7, "13:30", D, None, {}), (7, "18:00", D, None, {}), (7, "21:50", D, None, {}),
    (8, "01:50", D, None, {}), (8, "10:20", 4, None, {}),
    (8, "22:40", D, None, {"season": (5, 1, 9, 30)}),
    (9, "02:40", D, None, {"dop_bron": (3, 4, 77, "Служебная бронь")}), (9, "08:10", 11, None, {}),
    (9, "21:20", D, None, {}),
    (10, "03:30", D, None, {}), (10, "10:50", D, None, {}), (10, "23:40", D, None, {}),
    (11, "05:10", D, None, {}), (11, "15:40", 10, [2, 5, 9, 16, 23], {}),
    (12, "07:00", D, None, {}), (12, "16:20", 13, None, {}),
    (13, "19:30", 2, "2,5", {}),
    (14, "11:40", D, None, {"seats": (1, 10)}), (14, "20:10", 5, None, {"extra_days": [0, 7]}),
    (15, "07:00", D, None, {}), (15, "17:00", D, None, {}),
    (16, "06:00", D, None, {"reverse": True}), (16, "15:00", D, None, {}),
]
# trips that do not run on one date (days from today)
NOT_RUNNING = {(1, "12:10"): 3}

SPEED = {"ПРГ": 45, "ВНР": 60, "МЖР": 65, "МЖД": 65}
STOP_MIN = {"ПРГ": 3, "ВНР": 5, "МЖР": 10, "МЖД": 20}
FARE_PER_KM = {"ПРГ": 2.6, "ВНР": 2.4, "МЖР": 2.2, "МЖД": 2.5}


def travel(km, vid):
    return round(km * 60 / SPEED[vid])


def stop_times(stops, vid, own_idx, t0):
    """(arrival, departure) of every stop in minutes from the trip's date.
    t0 is the departure from this station, or from the first stop when the
    trip ends here; middle stops last STOP_MIN[vid] minutes."""
    n = len(stops)
    ref = 0 if own_idx == n - 1 else own_idx
    halt = STOP_MIN[vid]
    arr, out_t = [0] * n, [0] * n
    out_t[ref] = t0
    arr[ref] = t0 - halt if 0 < ref < n - 1 else t0
    for i in range(ref + 1, n):
        arr[i] = out_t[i - 1] + travel(stops[i][1] - stops[i - 1][1], vid)
        out_t[i] = arr[i] + (halt if i < n - 1 else 0)
    for i in range(ref - 1, -1, -1):
        out_t[i] = arr[i + 1] - travel(stops[i + 1][1] - stops[i][1], vid)
        arr[i] = out_t[i] - (halt if i > 0 else 0)
    return list(zip(arr, out_t))


def fare(stops, vid, a, b):
    km = dict(stops)
    return max(40, round((km[b] - km[a]) * FARE_PER_KM[vid]))


def q(s):
    return "NULL" if s is None else "'" + str(s).replace("'", "''") + "'"


def num(v):
    return "NULL" if v is None else str(v)


def hm(minutes):
    minutes %= 24 * 60
    if minutes == 0:  # 00:00 means "no time"
        minutes = 1
    return "'%02d:%02d'" % (minutes // 60, minutes % 60)


def date(days):
    if days == 0:
        return "CURRENT_DATE"
    return "CURRENT_DATE %s %d" % ("+" if days > 0 else "-", abs(days))


def date_text(days):
    d = date(days)
    return ("LPAD(EXTRACT(DAY FROM %s), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM %s), 2, '0')"
            " || '.' || EXTRACT(YEAR FROM %s)" % (d, d, d))


def minutes(text):
    h, m = text.split(":")
    return int(h) * 60 + int(m)


def main():
    out = []
    w = out.append
    w("/* Demo data of the station database: a main bus station with its")
    w("   timetable. Written by station_demo.py (edit that, not this file);")
    w("   load it after db/station.sql:")
    w("     isql-fb -q -ch UTF8 -i db/demo/station_demo.sql PATH")
    w("   All dates are relative to CURRENT_DATE. No trip sheets exist for today:")
    w("   the program makes them on first use. */")
    w("")

    w("/* stations */")
    for key, name, kod, rank, ip in STATIONS:
        adres = "г. Ростов-на-Дону, пр. Сиверса, 1" if key == OWN else None
        w("INSERT INTO STATION (STATION, NAME, KOD, RANK, IP, ADRES, CH, CUR_DAT) VALUES "
          "(%d, %s, %s, %s, %s, %s, 0, %s);" % (key, q(name), q(kod), q(rank), q(ip), q(adres), date(-400)))
    w("")
    w("INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (1, 'Москва');")
    w("INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (2, 'Краснодарский край');")
    w("INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (3, 'Шахтинское направление');")
    members = [(1, 11), (2, 13), (2, 14), (2, 15), (2, 16), (2, 35), (3, 4), (3, 5), (3, 45), (3, 6)]
    for i, (g, s) in enumerate(members, 1):
        w("INSERT INTO GRUP_ST_INF (GRUP_ST_INF, GRUP_ST, STATION) VALUES (%d, %d, %d);" % (i, g, s))
    w("")

    w("/* trip kinds of this station with their fees */")
    kinds = [(1, "Внутриреспубликанский", "ВНР", 10, 10, 10, 10), (2, "Межреспубликанский", "МЖР", 10, 10, 10, 10),
             (3, "Международный", "МЖД", 12, 10, 10, 15), (4, "Пригородный", "ПРГ", 5, 5, 10, 5)]
    for key, name, short, st, kom, bag, ret in kinds:
        w("INSERT INTO TYPE_CRUISE (TYPE_CRUISE, NAME, SHORT, STATION, ST_TAKE, KOMISSION, BAGGAGE, RET_PRICE, "
          "DAT_BEGIN) VALUES (%d, %s, %s, %d, %d, %d, %d, %d, %s);"
          % (key, q(name), q(short), OWN, st, kom, bag, ret, date(-400)))
    w("INSERT INTO TYPE_CRUISE (TYPE_CRUISE, NAME, SHORT, STATION, ST_TAKE, KOMISSION, BAGGAGE, RET_PRICE, "
      "DAT_BEGIN, DAT_END) VALUES (5, 'Внутриреспубликанский', 'ВНР', %d, 8, 8, 10, 10, %s, %s);"
      % (OWN, date(-800), date(-401)))
    w("")

    w("/* carriers, bus models, buses */")
    for key, name, kod, rep, adres, director, phone in CARRIERS:
        w("INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP, ADRES, DIRECTOR, PHONE, CH) VALUES "
          "(%d, %s, %s, %d, %s, %s, %s, 0);" % (key, q(name), q(kod), rep, q(adres), q(director), q(phone)))
    w("INSERT INTO CARRIER_TYPE_CRUISE (CARRIER_TYPE_CRUISE, CARRIER, VID, ST_TAKE, KOMISSION, BAGGAGE, "
      "RET_PRICE, DAT_BEGIN) VALUES (1, 5, 'МЖР', 12, 10, 10, 10, %s);" % date(-200))
    for key, name, seat, seat_st in MODELS:
        w("INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT, SEAT_ST) VALUES (%d, %s, %d, %d);"
          % (key, q(name), seat, seat_st))
    model = {m[0]: m for m in MODELS}
    station_kod = {st[0]: st[2] for st in STATIONS}
    carrier = {c[0]: c for c in CARRIERS}
    for key, plate, m, c in BUSES:
        w("INSERT INTO BUS (BUS, NOMER, MARK_BUS, NMARK_BUS, CARRIER, CARRIER_REP, SEAT, SEAT_ST) VALUES "
          "(%d, %s, %d, %s, %d, %d, %d, %d);"
          % (key, q(plate), m, q(model[m][1]), c, carrier[c][3], model[m][2], model[m][3]))
    w("")

    w("/* routes and the buses that serve them */")
    route_bus = 0
    for key, nomer, mnst, vid, c, m, bus, stand, stops in ROUTES:
        w("INSERT INTO ROUTE (ROUTE, NOMER, NOMER_MNST, NAME, IN_ST, OUT_ST, CH) VALUES "
          "(%d, %s, %d, %s, %d, %d, 0);" % (key, q(nomer), mnst, q(ROUTE_NAMES[key]), stops[0][0], stops[-1][0]))
        route_bus += 1
        plate = [b for b in BUSES if b[0] == bus][0][1]
        w("INSERT INTO ROUTE_BUS (ROUTE_BUS, ROUTE, BUS, NOMER, NOMER_MNST) VALUES (%d, %d, %d, %s, %d);"
          % (route_bus, key, bus, q(plate), mnst))
    w("INSERT INTO ROUTE_PROC (ROUTE_PROC, ROUTE, ST_TAKE, KOMISSION, BAGGAGE, RET_PRICE, DAT_BEGIN) VALUES "
      "(1, 13, 12, 10, 10, 15, %s);" % date(-300))
    w("")

    w("/* leg distances (each unordered pair once) */")
    legs = {}
    for r in ROUTES:
        stops = r[8]
        for (a, ka), (b, kb) in zip(stops, stops[1:]):
            if (a, b) not in legs and (b, a) not in legs:
                legs[(a, b)] = kb - ka
    for i, ((a, b), km) in enumerate(legs.items(), 1):
        w("INSERT INTO DISTANCE (DISTANCE, ST1, ST2, LEN) VALUES (%d, %d, %d, %d);" % (i, a, b, km))
    n_distance = len(legs)
    w("")

    w("/* trips with their stops, times and fares */")
    route = {r[0]: r for r in ROUTES}
    per_route = {}
    stay = tarif = dop = seat_rows = 0
    for cruise, (rkey, dep, code, pdata, extra) in enumerate(TRIPS, 1):
        _, rnomer, mnst, vid, c, m, bus, stand, stops = route[rkey]
        per_route[rkey] = per_route.get(rkey, 0) + 1
        nomer = "%d%02d" % (rkey, per_route[rkey])
        own_idx = [s for s, _ in stops].index(OWN)
        times = stop_times(stops, vid, own_idx, minutes(dep))
        ends_here = own_idx == len(stops) - 1
        time_dep = times[0 if ends_here else own_idx][1]
        time_arr = times[-1][0]

        transit = "T" if 0 < own_idx < len(stops) - 1 else "F"
        indat = extra.get("indat", -400)
        outdat = extra.get("outdat")
        season = extra.get("season")
        bron = extra.get("bron")
        seats = extra.get("seats")
        period = None if code != 2 and code != 3 else pdata
        w("INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, BUS, SEAT, VID, VID_PERIOD, PERIOD, "
          "INDAT, OUTDAT, ANNUALLY, IN_M, IN_D, OUT_M, OUT_D, TIME_DEP, TIME_ARR, TRANSIT, CALC_TARIF, "
          "IN_SEAT, OUT_SEAT, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO, REVERSE, PL, PR, CH, CUR_DAT) VALUES "
          "(%d, %s, %d, %d, %d, %d, %d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %d, %s, %s, "
          "%s, %s, %s, %s, %s, 1, %d, 0, %s);"
          % (cruise, q(nomer), rkey, c, m, bus, model[m][2], q(vid), num(code), q(period),
             date(indat), "NULL" if outdat is None else date(outdat),
             q("T" if season else None), *(num(x) for x in (season or (None,) * 4)),
             hm(time_dep), hm(time_arr), q(transit), extra.get("calc_tarif", 0),
             *(num(x) for x in (seats or (None, None))),
             *(num(x) for x in (bron[:3] if bron else (None,) * 3)), q(bron[3] if bron else None),
             q("T" if extra.get("reverse") else None), stand, date(-400)))
        if code == 10:
            w("UPDATE CRUISE SET PERIOD = %s WHERE CRUISE = %d;"
              % (" || '#' || ".join(date_text(d) for d in pdata), cruise))

        keys = []
        day = 0
        prev_day = 0
        for i, (st, km) in enumerate(stops):
            stay += 1
            keys.append(stay)
            parent = stops[i - 1][0] if i > 0 else 0
            children = stops[i + 1][0] if i < len(stops) - 1 else 0
            w("INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES "
              "(%d, %d, %d, %d, %d, %d, %d);" % (stay, cruise, rkey, st, i + 1, parent, children))
            arr, out_t = times[i]
            first = i == 0
            last = i == len(stops) - 1
            day = (arr if not first else out_t) // (24 * 60)
            next_day = day - prev_day if i > 0 and day > prev_day else None
            prev_day = max(prev_day, day)
            w("INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME, NEXT_DAY) VALUES "
              "(%d, %d, %d, %s, %s, %s, %s);"
              % (stay, stay, cruise, "'00:00'" if first else hm(arr),
                 "'00:00'" if first or last else "'00:%02d'" % STOP_MIN[vid],
                 "'00:00'" if last else hm(out_t), num(next_day)))
        for i in range(len(stops)):
            for j in range(i + 1, len(stops)):
                tarif += 1
                w("INSERT INTO CRUISE_TARIF (CRUISE_TARIF, CRUISE, ST_IN, ST_OUT, STAY_IN, STAY_OUT, TARIF, DAT) "
                  "VALUES (%d, %d, %d, %d, %d, %d, %d, %s);"
                  % (tarif, cruise, stops[i][0], stops[j][0], keys[i], keys[j],
                     fare(stops, vid, stops[i][0], stops[j][0]), date(-400)))
        w("INSERT INTO CRUISE_TARIF_LEN (CRUISE_TARIF_LEN, CRUISE, TARIF, DAT) VALUES (%d, %d, %s, %s);"
          % (cruise, cruise, FARE_PER_KM[vid], date(-400)))

        if (rkey, dep) in NOT_RUNNING:
            dop += 1
            w("INSERT INTO CRUISE_DOP (CRUISE_DOP, CRUISE, KOD, DAT_INF) VALUES (%d, %d, 1, %s);"
              % (dop, cruise, date(NOT_RUNNING[(rkey, dep)])))
        for d in extra.get("extra_days", []):
            dop += 1
            w("INSERT INTO CRUISE_DOP (CRUISE_DOP, CRUISE, KOD, DAT_INF) VALUES (%d, %d, 3, %s);"
              % (dop, cruise, date(d)))
        if "dop_bron" in extra:
            a, b, kod, fio = extra["dop_bron"]
            dop += 1
            w("INSERT INTO CRUISE_DOP (CRUISE_DOP, CRUISE, KOD, IN_BRON, OUT_BRON, KOD_BRON, PREV_TICKET_FIO) "
              "VALUES (%d, %d, 2, %d, %d, %d, %s);" % (dop, cruise, a, b, kod, q(fio)))
        if seats:
            seat_rows += 1
            w("INSERT INTO CRUISE_SEAT (CRUISE_SEAT, CRUISE, IN_SEAT, OUT_SEAT) VALUES (%d, %d, %d, %d);"
              % (seat_rows, cruise, seats[0], seats[1]))
        if (rkey, dep) == (7, "09:00"):
            w("INSERT INTO CRUISE_PROC (CRUISE_PROC, CRUISE, ST_TAKE, KOMISSION, BAGGAGE, RET_PRICE, DAT_BEGIN) "
              "VALUES (1, %d, 11, 10, 10, 12, %s);" % (cruise, date(-100)))
        w("")
    n_cruise = len(TRIPS)

    w("/* staff and cash desks; the dispatcher sets a password at the first login */")
    staff = [(1, "1", "Иванова Мария Петровна", "T", None, None, None),
             (2, "2", "Петров Алексей Николаевич", "F", "T", None, None),
             (3, "3", "Сидоренко Ольга Викторовна", "T", "T", "T", None),
             (4, "4", "Кузнецова Наталья Сергеевна", "F", "T", None, "T"),
             (17, None, "Постоянная бронь рейса", "F", None, None, None)]
    for key, nomer, name, disp, kassa, adm, fired in staff:
        w("INSERT INTO CASHIER (CASHIER, NOMER, NAME, PSW, DISP, KASSA, ADM, FIRED, IN_WORK, CHECKOUT, KOD_ST) "
          "VALUES (%d, %s, %s, NULL, %s, %s, %s, %s, NULL, 0, '0610001');"
          % (key, q(nomer), q(name), q(disp), q(kassa), q(adm), q(fired)))
    for key, name, inf in [(0, "Диспетчерская", "Без фискального регистратора"), (1, "Касса 1", "Зал ожидания"),
                           (2, "Касса 2", "Зал ожидания"), (3, "Касса 3", "Пригородные рейсы")]:
        w("INSERT INTO CHECKOUT (CHECKOUT, NAME, INF, CRUISE_WORK) VALUES (%d, %s, %s, 0);" % (key, q(name), q(inf)))
    w("")

    w("/* settings of this station; currency code 3: amounts in words in roubles (1 would\n   give hryvnias, 2 doubles the ticket list's prices) */")
    w("INSERT INTO SETTING (SETTING, STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M, "
      "DOP_ST_TAKE, KOMISSION, BAGGAGE, BAG_PROC, CALC_TARIF, VAL_KOD, VAL_FULL, VAL_SHORT, KOD_REPORT, FFIRST, "
      "INF_NOMER, M_PRINTER, CONTROL_SUM, SUM_LIMIT, PROXY) VALUES (1, %d, 6, 'F', 15, 300, 10, 10, 10, 10, 10, "
      "10, 0, 3, 'рубль', 'руб', 610001, 'T', 'А001АА161 В777ОР161', 'F', 'F', 50000, 'F');" % OWN)
    w("")

    w("/* yesterday: two departed trip sheets with their sales */")
    def trip_key(rkey, dep):
        return [i for i, t in enumerate(TRIPS, 1) if t[0] == rkey and t[1] == dep][0]

    # sheet, route, departure, plate, driver, waybill,
    # tickets as (seat, destination, kind): sold, returned, released, standing
    sheets = [(1, 1, "08:40", "Бондаренко Сергей Петрович", "1207",
               [(1, 3, "sold"), (2, 3, "sold"), (3, 2, "sold"), (4, 3, "sold"), (7, 3, "returned"),
                (8, 3, "released")]),
              (2, 7, "09:00", "Оганесян Карен Арменович", "5531",
               [(1, 16, "standing"), (2, 16, "standing"), (3, 16, "sold"), (4, 15, "sold"), (5, 13, "sold"),
                (6, 16, "sold")])]
    ticket = 0
    check = 1000
    for sheet, rkey, dep, driver, bul, tickets in sheets:
        _, _, _, vid, c, m, bus, _, stops = route[rkey]
        plate = [b for b in BUSES if b[0] == bus][0][1]
        sold = sum(1 for t in tickets if t[2] == "sold")
        held = sum(1 for t in tickets if t[2] == "standing")
        w("INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT, SEAT_ST, DOP_SEAT, CARRIER, MARK_BUS, "
          "NMARK_BUS, BUS, NOMER_BUS, FIO_DRIVER, BUL, TIME_OBR, TIME_DEP_FACT, CLOSED, STATUS, TRANSIT, "
          "CALC_TARIF, TICKET_SEL, TICKET_BRON, KIND, CUR_DAT) VALUES (%d, %d, %s, %d, 0, 0, %d, %d, %s, %d, %s, "
          "%s, %s, %s, %s, 'T', 'РО', 'F', 0, %d, %d, 0, %s);"
          % (sheet, trip_key(rkey, dep), date(-1), model[m][2], c, m, q(model[m][1]), bus, q(plate), q(driver),
             q(bul), hm(minutes(dep) - 15), hm(minutes(dep) + 2), sold, held, date(-2)))
        w("INSERT INTO CRUISE_WORK_BOOK (CRUISE_WORK, CASHIER, INF, DAT, CUR_DAT) VALUES "
          "(%d, 1, ' Рейс отправлен ', %s + TIME %s, %s);" % (sheet, date(-1), hm(minutes(dep) + 2), date(-1)))
        for seat, to_st, kind in tickets:
            ticket += 1
            at = "%s + TIME %s" % (date(-1), hm(minutes(dep) - 120 + ticket * 5))
            if kind == "standing":
                w("INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, "
                  "PREV_TICKET_FIO, DISP, DAT, CUR_DAT) VALUES (%d, %d, %d, %d, %d, 5, 55, 'Бронь перевозчика', "
                  "17, %s + TIME '00:05', %s);" % (ticket, sheet, seat, OWN, to_st, date(-2), date(-2)))
                continue
            if kind == "released":
                w("INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, PREV_TICKET, PREV_TICKET_KOD, "
                  "PREV_TICKET_FIO, DISP, DAT, CUR_DAT) VALUES (%d, %d, %d, %d, %d, 1, 12, 'Семенов', 1, %s, %s);"
                  % (ticket, sheet, -500 - seat, OWN, to_st, at, date(-1)))
                w("INSERT INTO REPORT_ER (CASHIER, CHECKOUT, CHECK_INF, INF, TICKET, KOD) VALUES "
                  "(1, 0, -1, 'Место %d', %d, 1);" % (seat, ticket))
                continue
            check += 1
            price = fare(stops, vid, OWN, to_st)
            st_take = round(price * 0.1, 2)
            w("INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, TO_ST, FROM_ST_KOD, TO_ST_KOD, TIME_DEPT, "
              "PRICE, ST_TAKE, KOMISSION, BAGGAGE, PRICE_BAG, DISCOUNT, ITOGO, CASHIER, CHECKOUT, CHECK_INF, "
              "Z_OTCH, RET_TICKET, RET_TICKET_STATUS, DAT, CUR_DAT) VALUES (%d, %d, %d, %d, %d, %s, %s, %s, %d, "
              "%.2f, 0, 0, 0, 0, %.2f, 2, 1, %d, 1, %s, %s, %s, %s);"
              % (ticket, sheet, seat, OWN, to_st, q(station_kod[OWN]), q(station_kod[to_st]), hm(minutes(dep)), price, st_take,
                 price + st_take, check, "1" if kind == "returned" else "NULL",
                 "0" if kind == "returned" else "NULL", at, date(-1)))
            if kind == "returned":
                w("INSERT INTO RET_TICKET (RET_TICKET, TICKET, ITOGO, ITOGO_TICKET, PRICE, ST_TAKE, PROFIT, "
                  "CASHIER, CHECKOUT, CHECK_INF, SEAT, DAT, CUR_DAT) VALUES (1, %d, %.2f, %.2f, %d, %.2f, %.2f, 2, "
                  "1, %d, %d, %s + TIME '07:55', %s);"
                  % (ticket, price * 0.9, price + st_take, price, st_take, price * 0.1 + st_take, check + 500,
                     seat, date(-1), date(-1)))
    w("INSERT INTO Z_OTCH (Z_OTCH, CASHIER, CHECKOUT, CHECK_INF, LAST_Z_OTCH, VIEW_OTCH, REST_SUMMA, CLOSE_DAT, "
      "CLOSE_CUR_DAT, DAT, CUR_DAT) VALUES (1, 2, 1, %d, 0, 0, 0, %s + TIME '21:00', %s, %s + TIME '05:30', %s);"
      % (check, date(-1), date(-1), date(-1), date(-1)))
    w("")

    w("/* generators continue after the keys above */")
    last = {"STATION": len(STATIONS), "GRUP_ST": 3, "GRUP_ST_INF": len(members), "TYPE_CRUISE": 5,
            "CARRIER": len(CARRIERS), "CARRIER_TYPE_CRUISE": 1, "MARK_BUS": len(MODELS), "BUS": len(BUSES),
            "ROUTE": len(ROUTES), "ROUTE_BUS": route_bus, "ROUTE_PROC": 1, "DISTANCE": n_distance,
            "CRUISE": n_cruise, "STAY": stay, "STAY_TIME": stay, "CRUISE_TARIF": tarif,
            "CRUISE_TARIF_LEN": n_cruise, "CRUISE_DOP": dop, "CRUISE_SEAT": seat_rows, "CRUISE_PROC": 1,
            "CASHIER": 17, "CHECKOUT": 3, "SETTING": 1, "CRUISE_WORK": len(sheets), "TICKET": ticket,
            "RET_TICKET": 1, "Z_OTCH": 1}
    for table, value in last.items():
        w("ALTER SEQUENCE GEN_%s RESTART WITH %d;" % (table, value))
    w("")
    w("COMMIT;")

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "station_demo.sql")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
