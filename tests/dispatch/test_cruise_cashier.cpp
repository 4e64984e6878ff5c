// The trip list: timetable and its searches, destination search, stop pane.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include "dispatch/cruise_list_print.h"
#include "dispatch/diary_print.h"
#include "dispatch/fm_cruise_cashier.h"
#include "reports/report_output.h"
#include "support/report_checks.h"
#include "dispatch/fm_from_st.h"
#include "test_cruise_day_fixture.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"
#include "util/cruise_period.h"

namespace {

using namespace cruiseday;

// Beside the base station: 106 cancelled, 107 ended yesterday, 108 runs on
// listed dates; the group "Москва" holds Аксай and Новочеркасск.
QString extraScript()
{
    // Trip 106 has a NULL VID_PERIOD, which InfPeriod words as "Рейс отменен". Trip 107's OUTDAT
    // is yesterday. Trip 108 keeps its dates in PERIOD, separated by " # ", which the date list
    // shows as two entries. The group rows tie stations 2 and 3 to GRUP_ST 1.
    return QStringLiteral(R"(
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, TIME_DEP, CUR_DAT)
  VALUES (6, '106', 2, 2, 1, 30, 'ПРГ', NULL, CURRENT_DATE - 30, '09:00', CURRENT_DATE - 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, OUTDAT, TIME_DEP, CUR_DAT)
  VALUES (7, '107', 2, 2, 1, 30, 'ПРГ', 0, CURRENT_DATE - 30, CURRENT_DATE - 1, '09:30', CURRENT_DATE - 30);
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT, TIME_DEP, CUR_DAT)
  VALUES (8, '108', 2, 2, 1, 30, 'ПРГ', 10, '01.01.2030 # 02.01.2030', CURRENT_DATE - 30, '20:00', CURRENT_DATE - 30);
INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (1, 'Москва');
INSERT INTO GRUP_ST_INF (GRUP_ST_INF, GRUP_ST, STATION) VALUES (1, 1, 2);
INSERT INTO GRUP_ST_INF (GRUP_ST_INF, GRUP_ST, STATION) VALUES (2, 1, 3);
)");
}

// The trip-list fixture adds the extra trips to the day fixture and starts the data module. It
// replaces the station picker with one that records each hint and answers with pickKey and
// pickText. It then shows the screen active.
class CruiseCashierTest : public CruiseDayTest {
protected:
    void SetUp() override
    {
        CruiseDayTest::SetUp();
        seed(extraScript());
        dm = startDm(db);
        ASSERT_TRUE(dm);
        // InstallPicker returns the picker it replaces, and TearDown puts that one back. The
        // lambda reads pickKey and pickText at the moment it is called.
        previousPicker = InstallPicker(TBook::Station, [this](TDmSt&, QWidget*, const QString& hint) {
            pickHints << hint;
            TPick p;
            p.key = pickKey;
            p.text = pickText;
            return p;
        });
        screen = std::make_unique<TFmCruise_Cashier>(*dm);
        ASSERT_TRUE(ShowActive(screen.get()));
        // Anything shown while the screen opened is discarded, so each test checks only its own
        // messages.
        messages.clear();
    }

    void TearDown() override
    {
        // The screen goes first, while the picker and the data it was built on still exist.
        screen.reset();
        InstallPicker(TBook::Station, previousPicker);
        CruiseDayTest::TearDown();
    }

    // Collects `field` from every row, trimmed so comparisons ignore surrounding spaces.
    static QStringList column(const TTableModel* m, const char* field)
    {
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->value(i, QString::fromLatin1(field)).toString().trimmed();
        return out;
    }
    QStringList trips() const { return column(screen->Trips(), "RNOMER"); }
    QStringList found() const { return column(screen->Found(), "RNOMER"); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { Press(screen.get(), k, mods); }

    // Returns -1 when the number is not in the list.
    int tripRow(const QString& nomer) const { return trips().indexOf(nomer); }

    std::unique_ptr<TFmCruise_Cashier> screen;
    TPicker previousPicker;
    QStringList pickHints;
    int pickKey = 3;
    QString pickText = QStringLiteral("Новочеркасск");
};

TEST_F(CruiseCashierTest, CancelledAndEndedTripsShowOnlyWhenTicked)
{
    // Trips 106 and 107 are absent until ChCancel is ticked. Ticking it keeps focus on the grid.
    EXPECT_EQ(trips(), (QStringList{"105", "101", "104", "102", "103", "108"}));
    screen->ChCancel->click();
    EXPECT_TRUE(trips().contains("106"));
    EXPECT_TRUE(trips().contains("107"));
    EXPECT_EQ(Focused(screen.get()), screen->DBGCruise);
}

TEST_F(CruiseCashierTest, SearchesByFragmentCarrierAndNumberWithWildcardsTakenLiterally)
{
    struct Case {
        int field;
        QString text;
        QStringList expected;
    };
    // CbField index 0 searches by fragment, 1 by carrier, 2 by number. "шахты" matching shows the
    // comparison ignores case. "%" and "_" finding nothing shows they are matched as plain
    // characters.
    const Case cases[] = {
        {0, QStringLiteral("НОВОЧЕРК"), {"105", "101", "104", "102", "103", "108"}},
        {0, QStringLiteral("шахты"), {"103", "108"}},
        {0, QStringLiteral("%"), {}},
        {0, QStringLiteral("_"), {}},
        {1, QStringLiteral("южтр"), {"103", "108"}},
        {2, QStringLiteral("102"), {"102"}},
    };
    for (const Case& c : cases) {
        screen->CbField->setCurrentIndex(c.field);
        screen->EdSearch->setText(c.text);
        screen->EdSearch->setFocus();
        // Each search, whatever the field, must cost exactly one statement.
        const qint64 before = StatementCount();
        key(Qt::Key_Return);
        EXPECT_EQ(StatementCount() - before, 1) << "one statement for the list";
        EXPECT_EQ(trips(), c.expected) << c.text.toStdString();
        EXPECT_EQ(Focused(screen.get()), screen->DBGCruise);
    }
}

TEST_F(CruiseCashierTest, TimeSearchMovesOnlyForward)
{
    // From 102, a 9:00 search stays put, because it never moves backward. A 13:00 search goes to
    // 103. A 23:00 search, later than every departure, ends on the last row.
    screen->DBGCruise->selectRow(tripRow("102"));   // 12:00
    screen->GoForwardToTime(QTime(9, 0));
    EXPECT_EQ(screen->DBGCruise->currentIndex().row(), tripRow("102"));
    screen->GoForwardToTime(QTime(13, 0));
    EXPECT_EQ(screen->DBGCruise->currentIndex().row(), tripRow("103"));
    screen->GoForwardToTime(QTime(23, 0));
    EXPECT_EQ(screen->DBGCruise->currentIndex().row(), screen->Trips()->rowCount() - 1);
}

TEST_F(CruiseCashierTest, DateListShowsOnlyForListedDates)
{
    // Only 108, the trip with listed dates, shows LbDates and the "По ук дат" wording. Daily trip
    // 101 hides the list.
    screen->DBGCruise->selectRow(tripRow("108"));
    EXPECT_FALSE(screen->LbDates->isHidden());
    ASSERT_EQ(screen->LbDates->count(), 2);
    EXPECT_EQ(screen->LbDates->item(1)->text(), QStringLiteral("02.01.2030"));
    EXPECT_TRUE(screen->EdPeriod->text().startsWith(QStringLiteral("По ук дат ")));
    screen->DBGCruise->selectRow(tripRow("101"));
    EXPECT_TRUE(screen->LbDates->isHidden());
    EXPECT_EQ(screen->EdPeriod->text(), QStringLiteral("Ежедневно "));
}

// TripList writes two-digit years, while SearchList and Editor write four. For code 5, TripList
// omits the date range. Editor puts a space before "(кроме 31)", which TripList omits.
TEST(TripListPeriod, ListWordingDiffersFromTheEditor)
{
    const QDate today(2026, 3, 10);
    TPeriodInfo t;
    t.inDat = QDate(2026, 4, 1);
    t.outDat = QDate(2026, 5, 31);
    struct Case {
        int code;
        TPeriodStyle style;
        QString expected;
    };
    const Case cases[] = {
        {0, TPeriodStyle::TripList, QStringLiteral("Ежедневно  c 01.04.26 по 31.05.26")},
        {0, TPeriodStyle::SearchList, QStringLiteral("Ежедневно  c 01.04.2026 по 31.05.2026")},
        {5, TPeriodStyle::TripList, QStringLiteral("Дополн ")},
        {5, TPeriodStyle::SearchList, QStringLiteral("Дополн  c 01.04.2026 по 31.05.2026")},
        {6, TPeriodStyle::TripList, QStringLiteral("По нечетным(кроме 31)  c 01.04.26 по 31.05.26")},
        {6, TPeriodStyle::Editor, QStringLiteral("По нечетным (кроме 31)  c 01.04.2026 по 31.05.2026")},
        {8, TPeriodStyle::TripList, QStringLiteral("Через 4 дня по нечетным (кроме 31)  c 01.04.26 по 31.05.26")},
        {12, TPeriodStyle::TripList, QStringLiteral("2 дня через день  c 01.04.26 по 31.05.26")},
    };
    for (const Case& c : cases) {
        t.vidPeriod = c.code;
        EXPECT_EQ(InfPeriod(t, today, nullptr, c.style), c.expected) << c.code;
    }
    t.vidPeriod = QVariant();
    EXPECT_EQ(InfPeriod(t, today, nullptr, TPeriodStyle::TripList), QStringLiteral("Рейс отменен "));
}

TEST_F(CruiseCashierTest, DestinationSearchNeedsAStationAndReadsOneStatement)
{
    // With no destination station, Return on the date shows the message, and the trip pane stays
    // visible.
    screen->DtDate->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral(" Отсутствует информация о станции назначения ")});
    EXPECT_FALSE(screen->PnCruise->isHidden());

    // A Cyrillic letter opens the picker with it and goes on to the date.
    screen->EdSt->setFocus();
    // Typing a letter calls the picker with that letter as its hint. The field takes the picked
    // name, and focus moves to the date.
    Type(screen.get(), QStringLiteral("Н"));
    EXPECT_EQ(pickHints, QStringList{QStringLiteral("Н")});
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Новочеркасск"));
    EXPECT_EQ(Focused(screen.get()), screen->DtDate);
    const qint64 before = StatementCount();
    // The search must read route, carrier names and fares in the same single statement. Here 104
    // and 108 do not appear for Новочеркасск.
    key(Qt::Key_Return);
    EXPECT_EQ(StatementCount() - before, 1) << "names and fees come with the rows";
    EXPECT_TRUE(screen->PnCruise->isHidden());
    EXPECT_EQ(found(), (QStringList{"105", "101", "102", "103"}));
    const TTableModel* f = screen->Found();
    EXPECT_EQ(f->value(0, "NameRoute").toString(), QStringLiteral("Ростов - Новочеркасск"));
    EXPECT_EQ(f->value(0, "NameCarrier").toString(), QStringLiteral("Донавто"));
    EXPECT_DOUBLE_EQ(f->value(1, "RPRICE").toDouble(), 100);
    EXPECT_EQ(Focused(screen.get()), screen->DBGCruise_St);

    // F9 brings the trip pane back, hides the search group and puts focus on CbField.
    key(Qt::Key_F9);
    EXPECT_FALSE(screen->PnCruise->isHidden());
    EXPECT_TRUE(screen->GbSearch->isHidden());
    EXPECT_EQ(Focused(screen.get()), screen->CbField);
}

TEST_F(CruiseCashierTest, GroupModeSearchesWithKeyZeroAndIgnoresTyping)
{
    screen->EdSt->setFocus();
    // F6 switches to group mode, which fills the field with the group name. The Ш typed and the F2
    // below never reach the picker, as the empty pickHints shows.
    key(Qt::Key_F6);
    EXPECT_TRUE(screen->GroupMode());
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Москва"));
    EXPECT_EQ(Focused(screen.get()), screen->DtDate);
    screen->EdSt->setFocus();
    Type(screen.get(), QStringLiteral("Ш"));
    key(Qt::Key_F2);
    EXPECT_TRUE(pickHints.isEmpty());
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Москва"));
    // The first Return moves from the station field to the date. The second runs the search with
    // destination key 0 and shows no message.
    key(Qt::Key_Return);
    EXPECT_EQ(Focused(screen.get()), screen->DtDate);
    key(Qt::Key_Return);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(screen->DestinationKey(), 0);
    // Each trip once, at its first stop in the group.
    EXPECT_EQ(found(), (QStringList{"105", "101", "102", "103"}));
    // Trip 101 reaches Аксай first, so its row names Аксай. Trip 102 names Новочеркасск.
    EXPECT_EQ(column(screen->Found(), "RNSTAY").at(1), QStringLiteral("Аксай"));
    EXPECT_EQ(column(screen->Found(), "RNSTAY").at(2), QStringLiteral("Новочеркасск"));

    screen->EdSt->setFocus();
    // A second F6 leaves group mode and clears the field.
    key(Qt::Key_F6);
    EXPECT_FALSE(screen->GroupMode());
    EXPECT_TRUE(screen->EdSt->text().isEmpty());
}

// Return on a trip opens the stop pane with boarding at order 1. With the fee, 55 and 110 are 50
// and 100 plus 10 %. The boarding row's distance is 0.
TEST_F(CruiseCashierTest, StopPaneFaresFollowTheBoardingStation)
{
    screen->DBGCruise->selectRow(tripRow("101"));
    screen->DBGCruise->setFocus();
    key(Qt::Key_Return);
    ASSERT_FALSE(screen->GbCruise_Time->isHidden());
    EXPECT_EQ(Focused(screen.get()), screen->DBGCruise_Time);
    EXPECT_EQ(screen->BoardingOrder(), 1);
    const TTableModel* s = screen->Stops();
    ASSERT_EQ(s->rowCount(), 3);
    EXPECT_NEAR(s->value(1, "Cost").toDouble(), 55, 1e-6);   // with the 10 % station fee
    EXPECT_NEAR(s->value(2, "Cost").toDouble(), 110, 1e-6);
    EXPECT_DOUBLE_EQ(s->value(0, "All_Len").toDouble(), 0);

    // F8 on Аксай makes it the boarding stop. The fare to the last stop becomes 66, which is 60
    // plus 10 %, and distances now count from Аксай.
    screen->DBGCruise_Time->selectRow(1);   // Аксай
    key(Qt::Key_F8);
    EXPECT_EQ(screen->BoardingStation(), 2);
    EXPECT_EQ(screen->BoardingOrder(), 2);
    EXPECT_TRUE(screen->LStation->text().endsWith(QStringLiteral("Аксай")));
    EXPECT_NEAR(s->value(2, "Cost").toDouble(), 66, 1e-6);
    EXPECT_DOUBLE_EQ(s->value(1, "All_Len").toDouble(), 0);

    // Escape hides the stop pane and returns focus to the trip grid. Reopening keeps Аксай as the
    // boarding stop and 66 as the fare.
    key(Qt::Key_Escape);
    EXPECT_TRUE(screen->GbCruise_Time->isHidden());
    EXPECT_EQ(Focused(screen.get()), screen->DBGCruise);
    // The boarding station stays for the next pane.
    key(Qt::Key_Return);
    EXPECT_EQ(screen->BoardingStation(), 2);
    EXPECT_NEAR(screen->Stops()->value(2, "Cost").toDouble(), 66, 1e-6);

    // F8 on an empty pane does nothing.
    screen->Stops()->setRows(DataTable());
    screen->TakeBoardingStop();
    EXPECT_EQ(screen->BoardingStation(), 2);
}

// ------------------------------------------------------------ return trips

class FromStTest : public CruiseDayTest {
protected:
    // Return-trip fixture: the picker ignores its hint and always answers station 4, Шахты.
    void SetUp() override
    {
        CruiseDayTest::SetUp();
        seed(extraScript());
        dm = startDm(db);
        ASSERT_TRUE(dm);
        previousPicker = InstallPicker(TBook::Station, [](TDmSt&, QWidget*, const QString&) {
            TPick p;
            p.key = 4;
            p.text = QStringLiteral("Шахты");
            return p;
        });
        screen = std::make_unique<TFmFromSt>(*dm);
        ASSERT_TRUE(ShowActive(screen.get()));
    }
    void TearDown() override
    {
        screen.reset();
        InstallPicker(TBook::Station, previousPicker);
        CruiseDayTest::TearDown();
    }
    // Trimmed trip numbers of the return-trip list, in row order.
    QStringList trips() const
    {
        QStringList out;
        for (int i = 0; i < screen->Trips()->rowCount(); ++i)
            out << screen->Trips()->value(i, QStringLiteral("RNOMER")).toString().trimmed();
        return out;
    }
    void key(int k) { Press(screen.get(), k); }

    std::unique_ptr<TFmFromSt> screen;
    TPicker previousPicker;
};

// From Шахты only trip 103 comes. From the group, with departure key 0, only 104 comes.
TEST_F(FromStTest, StationAndGroupGiveTheTripsThatComeHereWithTheirStops)
{
    screen->EdSt->setFocus();
    key(Qt::Key_F2);
    EXPECT_EQ(screen->DepartureKey(), 4);
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Шахты"));
    key(Qt::Key_Return);
    EXPECT_EQ(Focused(screen.get()), screen->DtDate);
    key(Qt::Key_Return);
    EXPECT_EQ(trips(), QStringList{"103"});
    EXPECT_EQ(Focused(screen.get()), screen->DBGFrom_St);

    // Return on the found trip opens its three stops. Escape hides them and gives focus back to
    // the list.
    key(Qt::Key_Return);
    EXPECT_FALSE(screen->GbCruise_Time->isHidden());
    EXPECT_EQ(screen->Stops()->rowCount(), 3);
    key(Qt::Key_Escape);
    EXPECT_TRUE(screen->GbCruise_Time->isHidden());
    EXPECT_EQ(Focused(screen.get()), screen->DBGFrom_St);

    // The group: the field reads "Москва", ignores typing, F2 does nothing.
    screen->EdSt->setFocus();
    key(Qt::Key_F6);
    EXPECT_EQ(screen->DepartureKey(), 0);
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Москва"));
    screen->EdSt->setFocus();
    Type(screen.get(), QStringLiteral("Ш"));
    key(Qt::Key_F2);
    EXPECT_EQ(screen->EdSt->text(), QStringLiteral("Москва"));
    EXPECT_EQ(screen->DepartureKey(), 0);
    screen->DtDate->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(trips(), QStringList{"104"});
    screen->EdSt->setFocus();
    key(Qt::Key_F6);
    EXPECT_TRUE(screen->EdSt->text().isEmpty());
    EXPECT_FALSE(screen->GroupMode());
}

// The sink replaces real output. It checks each document goes to preview and keeps its plain text.
TEST_F(CruiseCashierTest, TheThreeDocumentsMatchTheirGoldenFiles)
{
    std::vector<QString> texts;
    const DiaryOutputSink previousSink = SetDiaryOutputSink(
        [&](const rpt::RenderedReport& r, DiaryOutput o, bool, QWidget*) {
            EXPECT_EQ(o, DiaryOutput::Preview);
            texts.push_back(rpt::PlainText(r));
            return true;
        });
    // The printing clock is pinned to 10.03.2026 09:15, so printed timestamps match the golden
    // files.
    const auto previousClock = cruiselist::SetPrintingClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 15)); });

    // F2 prints three documents. On the trip grid it prints the list, texts[0]. After the station
    // pick and the search it prints the found trips, texts[1]. After Return on 101 it prints its
    // stops, texts[2].
    screen->DBGCruise->setFocus();
    key(Qt::Key_F2);
    screen->EdSt->setFocus();
    key(Qt::Key_F2);   // Новочеркасск
    screen->DtDate->setFocus();
    key(Qt::Key_Return);
    key(Qt::Key_F2);
    screen->DBGCruise_St->selectRow(1);   // 101
    key(Qt::Key_Return);
    key(Qt::Key_F2);

    // The sink and clock are restored before any ASSERT can return early, so later tests never get
    // them.
    SetDiaryOutputSink(previousSink);
    cruiselist::SetPrintingClock(previousClock);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("cruise_list.txt"), texts[0]));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("cruise_search.txt"), texts[1]));
    EXPECT_TRUE(reportcheck::MatchesGolden(QStringLiteral("cruise_stops.txt"), texts[2]));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Список рейсов до станции Новочеркасск")));
    // 110.00 is the fare to 101's last stop, matching the stop-pane cost checked earlier.
    EXPECT_TRUE(texts[2].contains(QStringLiteral("110.00")));
}

} // namespace
