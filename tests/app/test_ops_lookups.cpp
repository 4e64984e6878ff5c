// Lookups by key and the small helpers of the data module.
#include "test_ops_fixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using ops::kDay;

// Adds nothing to ops::OpsTest; it only gives these tests their own suite name, with dm, run and
// value taken from the fixture.
class OpsLookups : public ops::OpsTest {};

TEST_F(OpsLookups, EachLookupFindsItsRowAndAMissingRowGivesNothing)
{
    // The sheet key must be positive; later lookups and inserts are tied to it.
    const int sheet = dm->EnsureTripSheet(10, kDay);  // reservations on seats 1 and 2
    ASSERT_GT(sheet, 0);
    // Each row feeds one case below: bus 5 of model 2, cash desk 3, cashier 7, seat range 3-38 on
    // trip 10, two transfer rows on the sheet (TransferCount 2), and a returned ticket on seat 9
    // that SeatTicket must not report.
    run(QStringLiteral(
            "INSERT INTO BUS (BUS, NOMER, MARK_BUS) VALUES (5, 'А123ВС', 2);\n"
            "INSERT INTO CHECKOUT (CHECKOUT, NAME) VALUES (3, 'Касса 3');\n"
            "INSERT INTO CASHIER (CASHIER, NOMER, NAME) VALUES (7, '107', 'Петров');\n"
            "UPDATE CRUISE SET IN_SEAT = 3, OUT_SEAT = 38 WHERE CRUISE = 10;\n"
            "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK) VALUES (1, 77, %1);\n"
            "INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK) VALUES (2, 77, %1);\n"
            "INSERT INTO TICKET (TICKET, CRUISE_WORK, SEAT, FROM_ST, RET_TICKET) VALUES (900, %1, 9, 1, 4);\n")
            .arg(sheet));
    // The reserved ticket's key is generated, so it is read back rather than written into the
    // case.
    const int seatOne =
        value(QStringLiteral("SELECT TICKET FROM TICKET WHERE CRUISE_WORK = %1 AND SEAT = 1").arg(sheet)).toInt();

    // got and expected are both QVariant, so ints, bools and text can share one table.
    struct Case {
        const char* name;
        QVariant got, expected;
    };
    // Keys that carry quotes or SQL text must match no row and give the empty value ("" or 0).
    // GeneratorValue takes the generator name in lower case and should equal the sheet just made.
    const std::vector<Case> cases = {
        {"StationName", dm->StationName(2), "Азов"},
        {"StationName missing", dm->StationName(99), ""},
        {"StationNameByCode", dm->StationNameByCode(" 002 "), "Азов"},
        {"StationNameByKod", dm->StationNameByKod("0003"), "Ейск"},
        {"StationNameByKod quote", dm->StationNameByKod("1' OR '"), ""},
        {"StationCode", dm->StationCode(4), "0004"},
        {"StopStation", dm->StopStation(102), 2},
        {"FirstStation", dm->FirstStation(10), 1},
        {"LastStation", dm->LastStation(10), 3},
        {"LastStation missing", dm->LastStation(99), 0},
        {"HasStop", dm->HasStop(10, 2), true},
        {"HasStop missing", dm->HasStop(10, 4), false},
        {"TripNumber", dm->TripNumber(10), "101"},
        {"TripByNumber", dm->TripByNumber("101"), 10},
        {"TripByNumber missing", dm->TripByNumber("10' OR ''='"), 0},
        {"TripKind", dm->TripKind(10), "ВНР"},
        {"TripCarrier", dm->TripCarrier(10), 1},
        {"TripRoute", dm->TripRoute(10), 1},
        {"TripSeatRange", QStringLiteral("%1-%2").arg(dm->TripSeatRange(10).first).arg(dm->TripSeatRange(10).last),
         "3-38"},
        {"TripSeatRange missing", dm->TripSeatRange(99).last, 0},
        {"RouteName", dm->RouteName(1), "Ростов - Ейск"},
        {"RouteNameByNumber", dm->RouteNameByNumber(101), "Ростов - Ейск"},
        {"RouteNumber", dm->RouteNumber(1), 101},
        {"SheetRouteNumber", dm->SheetRouteNumber(sheet), 101},
        {"SheetTitle", dm->SheetTitle(sheet).text, "101/Ростов - Ейск"},
        {"SheetTitle number", dm->SheetTitle(sheet).routeNumber, 101},
        {"SheetCarrierCode", dm->SheetCarrierCode(sheet), 501},
        {"CarrierName", dm->CarrierName(1), "Автоколонна 1"},
        {"CarrierNameByCode", dm->CarrierNameByCode(501), "Автоколонна 1"},
        {"CarrierReportCode", dm->CarrierReportCode(1), 501},
        {"CarrierCode", dm->CarrierCode(1), "6161"},
        {"BusModelName", dm->BusModelName(2), "Неоплан"},
        {"BusModelSeats", dm->BusModelSeats(2), 90},
        {"BusModelNameSeats", dm->BusModelNameSeats(1).name + "/" + QString::number(dm->BusModelNameSeats(1).seats),
         "ЛиАЗ/40"},
        {"BusByNumber", QStringLiteral("%1/%2/%3")
                            .arg(dm->BusByNumber("А123ВС").model)
                            .arg(dm->BusByNumber("А123ВС").name)
                            .arg(dm->BusByNumber("А123ВС").seats),
         "2/Неоплан/90"},
        {"BusByNumber missing", dm->BusByNumber("Х000ХХ").model, 0},
        {"BusNumberAndModel", dm->BusNumberAndModel(5).number + "/" + dm->BusNumberAndModel(5).modelName,
         "А123ВС/Неоплан"},
        {"CashDeskName", dm->CashDeskName(3), "Касса 3"},
        {"StaffNumberName", dm->StaffNumberName(7).number + "/" + dm->StaffNumberName(7).name, "107/Петров"},
        {"TransferCount", dm->TransferCount(sheet), 2},
        {"SeatTicket", dm->SeatTicket(sheet, 1, 1), seatOne},
        {"SeatTicket returned", dm->SeatTicket(sheet, 9, 1), 0},
        {"GeneratorValue", dm->GeneratorValue("cruise_work"), sheet},
        {"GeneratorValue not a name", dm->GeneratorValue("CRUISE,0) FROM RDB$DATABASE --"), 0},
    };
    // Both sides are compared as text, so 101 and "101" agree and true reads "true"; EXPECT lets
    // every case run, and the name marks the case that fails.
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toString(), c.expected.toString()) << c.name;
}

// Only ANNUALLY = 'T' gives text. A missing start day becomes 01, a missing start month January,
// and a missing end bound the last day of its month or December, as in NULL/2 giving 29.02. A
// range that wraps the year end, 15.12-05.01, stays as written.
TEST_F(OpsLookups, SeasonTextFillsMissingBoundsWithTheYearsEnds)
{
    // ANNUALLY, IN_D, IN_M, OUT_D, OUT_M
    struct Case {
        const char *annually, *inD, *inM, *outD, *outM;
        const char* text;
    };
    // Every case rewrites all five columns of trip 10, so no case depends on the one before.
    for (const Case c : {Case{"NULL", "1", "6", "31", "8", ""}, Case{"'F'", "1", "6", "31", "8", ""},
                         Case{"'T'", "1", "6", "31", "8", "01.06-31.08"},
                         Case{"'T'", "15", "12", "5", "1", "15.12-05.01"},
                         Case{"'T'", "NULL", "NULL", "NULL", "NULL", "01.01-31.12"},
                         Case{"'T'", "NULL", "3", "NULL", "2", "01.03-29.02"},
                         Case{"'T'", "1", "4", "NULL", "4", "01.04-30.04"}}) {
        // Values are spliced in as SQL literals: text carries its own quotes and NULL is bare.
        run(QStringLiteral("UPDATE CRUISE SET ANNUALLY = %1, IN_D = %2, IN_M = %3, OUT_D = %4, OUT_M = %5 "
                           "WHERE CRUISE = 10;\n")
                .arg(c.annually, c.inD, c.inM, c.outD, c.outM));
        EXPECT_EQ(dm->TripSeasonText(10), c.text) << c.annually << c.inD << c.inM << c.outD << c.outM;
    }
}

// Sales by cashier 7 on 10.03.2024 (kDay) are split by the sheet's date: same day or in advance.
TEST_F(OpsLookups, CashierSalesOfADayForThatDayAndInAdvance)
{
    const int today = dm->EnsureTripSheet(10, kDay);
    // A second sheet three days later holds the advance sales.
    const int later = dm->EnsureTripSheet(10, kDay.addDays(3));
    // Today's sheet: seats 5 and 6 give 2 same-day sales. The later sheet: seat 5 gives 1 advance
    // sale. Seat 6 was sold on 09.03 and seat 7 by cashier 8, so neither counts.
    run(QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, CASHIER, CHECK_INF, CUR_DAT) VALUES (%1, 5, 7, 1, '10.03.2024');\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CASHIER, CHECK_INF, CUR_DAT) VALUES (%1, 6, 7, 2, '10.03.2024');\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CASHIER, CHECK_INF, CUR_DAT) VALUES (%2, 5, 7, 3, '10.03.2024');\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CASHIER, CHECK_INF, CUR_DAT) VALUES (%2, 6, 7, 4, '09.03.2024');\n"
                       "INSERT INTO TICKET (CRUISE_WORK, SEAT, CASHIER, CHECK_INF, CUR_DAT) VALUES (%2, 7, 8, 5, '10.03.2024');\n")
            .arg(today)
            .arg(later));
    const TCashierSales s = dm->CashierTicketsToday(7, kDay);
    // Seats 5 and 6 on today's sheet.
    EXPECT_EQ(s.sameDay, 2);
    // Only seat 5 of the later sheet.
    EXPECT_EQ(s.advance, 1);
}

} // namespace
