// The station list of the reference book: searches, adding, renaming,
// categories, fee units, deletion, picking.
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "test_station_fixture.h"
#include "ui/common/grid_export.h"

namespace {

using stations::StationTest;

// With the default settings, typing filters by name prefix: "ак" finds Аксай, and "акы" finds
// nothing. "черк" begins no name, but F5 searches by fragment.
TEST_F(StationTest, TypingSearchesByPrefixOfNameOrCodeAndF5ByFragment)
{
    open();
    EXPECT_EQ(focused(), fm->EdFName);
    type("ак");
    EXPECT_EQ(names(), QStringList{"Аксай"});
    type("ы");   // "акы": nothing begins so
    EXPECT_TRUE(names().isEmpty());

    fm->EdFName->clear();
    type("черк");
    EXPECT_TRUE(names().isEmpty());        // a prefix of nothing
    press(Qt::Key_F5);                     // the fragment
    EXPECT_EQ(names(), QStringList{"Новочеркасск"});

    // By code, ordered by code.
    fm->CbFind->setCurrentIndex(1);
    fm->EdFName->clear();
    type("062");
    EXPECT_EQ(names(), (QStringList{"Шахты", "Азов"}));

    // Esc empties the box; F7 toggles the sort; Enter goes to the grid.
    press(Qt::Key_Escape);
    EXPECT_TRUE(fm->EdFName->text().isEmpty());
    press(Qt::Key_F7);
    EXPECT_TRUE(fm->ChSort->isChecked());
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), fm->DBGStation);
}

TEST_F(StationTest, WithoutEveryKeySearchTypingLeavesTheListAndF5Filters)
{
    // With FFIRST 'F', typing does not filter the list of seven. Only F5 applies the text.
    seed("UPDATE SETTING SET FFIRST = 'F';\n");
    open();
    const QStringList all = names();
    ASSERT_EQ(all.size(), 7);
    type("шах");
    EXPECT_EQ(names(), all);
    press(Qt::Key_F5);
    EXPECT_EQ(names(), QStringList{"Шахты"});
}

TEST_F(StationTest, PercentAndUnderscoreTypedStandForThemselves)
{
    open();
    // '%' and '_' are matched literally. "100%" is not a wildcard, "й_п" needs a real underscore,
    // and the quote-and-comment text matches nothing without raising an error.
    type("100%");
    EXPECT_EQ(names(), QStringList{"100% Новый_пункт"});
    fm->EdFName->setText("й_п");
    fm->LoadStations();
    EXPECT_EQ(names(), QStringList{"100% Новый_пункт"});
    fm->EdFName->setText("' OR 1=1 --");
    fm->LoadStations();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StationTest, AddingAStationWithItsCategory)
{
    open();
    fm->EdName->setFocus();
    // An empty name is refused with a message, and the count stays 7.
    press(Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{"Не указана информация о наименовании "});
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATION").toInt(), 7);

    // While checking, typing shows the stations of that beginning.
    type("Аз");
    EXPECT_EQ(names(), QStringList{"Азов"});
    // The trailing space is trimmed on insert. Two F7 presses step the category combo to
    // "Поворот", which is stored as "ПОВ".
    type("овка ");
    press(Qt::Key_F7);
    press(Qt::Key_F7);
    EXPECT_EQ(fm->CbAddRank->currentText(), "Поворот");
    fm->ChSort->setChecked(true);
    press(Qt::Key_Return);
    EXPECT_EQ(value("SELECT RANK FROM STATION WHERE NAME = 'Азовка'").toString(), "ПОВ");
    // After the insert the name, category and sort box reset, and the new station becomes the
    // current, last row.
    EXPECT_TRUE(fm->EdName->text().isEmpty());
    EXPECT_EQ(fm->CbAddRank->currentIndex(), 0);
    EXPECT_FALSE(fm->ChSort->isChecked());
    EXPECT_EQ(fm->Stations()->text(fm->CurrentRow(), "NAME"), "Азовка");
    EXPECT_EQ(fm->CurrentRow(), fm->Stations()->rowCount() - 1);

    // F8 takes the text to the search box.
    type("Ейск");
    // F8 moves the typed name into the search box and focuses it.
    press(Qt::Key_F8);
    EXPECT_EQ(focused(), fm->EdFName);
    EXPECT_EQ(fm->EdFName->text(), "Ейск");
}

TEST_F(StationTest, RenamingThroughTheRenameBox)
{
    open();
    go(4);
    EXPECT_EQ(fm->EdCngName->text(), "Шахты");
    press(Qt::Key_F3);
    ASSERT_EQ(focused(), fm->EdCngName);
    fm->EdCngName->clear();
    // Blank text after trimming writes nothing. The later name is trimmed, saved, shown in the
    // grid, and focus returns to the grid.
    type("   ");
    press(Qt::Key_Return);   // blank: nothing written
    EXPECT_EQ(value("SELECT NAME FROM STATION WHERE STATION = 4").toString(), "Шахты");
    fm->EdCngName->clear();
    type(" Шахты-Северные ");
    press(Qt::Key_Return);
    EXPECT_EQ(value("SELECT NAME FROM STATION WHERE STATION = 4").toString(), "Шахты-Северные");
    EXPECT_EQ(fm->Stations()->text(fm->CurrentRow(), "NAME"), "Шахты-Северные");
    EXPECT_EQ(focused(), fm->DBGStation);
}

TEST_F(StationTest, F6CyclesTheCategoryAndAnyOtherBecomesAS)
{
    open();
    const struct {
        int station;
        const char* after;
    } cases[] = {{1, "ОСТ"}, {2, "ПОВ"}, {3, "АС"}, {4, "АС"}, {5, "АС"}};
    for (const auto& c : cases) {
        go(c.station);
        press(Qt::Key_F6);
        EXPECT_EQ(value(QStringLiteral("SELECT RANK FROM STATION WHERE STATION = %1").arg(c.station)).toString(),
                  QString::fromUtf8(c.after))
            << c.station;
        EXPECT_EQ(fm->Stations()->text(fm->CurrentRow(), "RANK"), QString::fromUtf8(c.after));
    }
}

TEST_F(StationTest, FeeUnitTogglesBetweenRoublesAndPercent)
{
    open();
    go(3);
    const int row = fm->CurrentRow();
    const int unit = fm->Stations()->columnOf("InfKom");
    // Station 3 starts in percent (" % "). Each toggle flips KOMISSION_FIX between 'T' and 'F' and
    // redraws the unit cell. ST_TAKE_FIX stays NULL because only the commission was toggled.
    EXPECT_EQ(fm->Stations()->index(row, unit).data().toString(), " % ");
    ASSERT_TRUE(fm->ToggleFee(TFmStation::Fee::Komission));
    EXPECT_EQ(value("SELECT KOMISSION_FIX FROM STATION WHERE STATION = 3").toString(), "T");
    EXPECT_EQ(fm->Stations()->index(row, unit).data().toString(), "руб");
    ASSERT_TRUE(fm->ToggleFee(TFmStation::Fee::Komission));
    EXPECT_EQ(value("SELECT KOMISSION_FIX FROM STATION WHERE STATION = 3").toString(), "F");
    EXPECT_EQ(fm->Stations()->index(row, unit).data().toString(), " % ");
    EXPECT_TRUE(value("SELECT ST_TAKE_FIX FROM STATION WHERE STATION = 3").isNull());
}

TEST_F(StationTest, GridTakesDigitsInTheCodeAndNothingInNameOrCategory)
{
    open();
    go(4);
    const int row = fm->CurrentRow();
    fm->DBGStation->setCurrentIndex(fm->Stations()->index(row, fm->Stations()->columnOf("NAME")));
    // Letters typed on the name or category cell start no edit, so the name stays and RANK stays
    // empty.
    type("Х");
    fm->DBGStation->setCurrentIndex(fm->Stations()->index(row, fm->Stations()->columnOf("RANK")));
    type("Х");
    EXPECT_EQ(value("SELECT NAME || '/' || COALESCE(RANK, '') FROM STATION WHERE STATION = 4").toString(), "Шахты/");

    fm->DBGStation->setCurrentIndex(fm->Stations()->index(row, fm->Stations()->columnOf("KOD")));
    // A letter does not open the code editor, but a digit does. The editor then drops non-digits,
    // so "7" plus "a1-2" gives "712".
    type("x");   // no editing starts
    type("7");
    auto* editor = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(editor, nullptr);
    type("a1-2");
    EXPECT_EQ(editor->text(), "712");
    press(Qt::Key_Return);
    QCoreApplication::processEvents();   // the grid commits its editor queued
    EXPECT_EQ(value("SELECT KOD FROM STATION WHERE STATION = 4").toString(), "712");
}

TEST_F(StationTest, DeletingRefusesTheOwnStationAndStationsOfTripsAndPositionsOnTheNext)
{
    open();
    // Station 1 is refused outright, without a question being asked.
    go(1);
    press(Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{" Данная станция не может быть удалена "});
    EXPECT_TRUE(messages.asked.isEmpty());

    // Аксай is the middle stop of trip 101.
    messages.clear();
    messages.answers = {true};
    // Station 2 is asked about and then refused because a trip uses it. The STAY count shows trip
    // 1's stops are intact.
    go(2);
    press(Qt::Key_F4);
    EXPECT_EQ(messages.asked, QStringList{"Информация о станции Аксай будет удалена"});
    EXPECT_EQ(messages.shown,
              QStringList{" Пункт назначения входит в рейсы (количество рейсов: 1). Удаление невозможно "});
    EXPECT_EQ(value("SELECT COUNT(*) FROM STAY WHERE CRUISE = 1").toInt(), 3);

    // "No" deletes nothing.
    messages.clear();
    go(4);
    // No answer is queued here, and the station survives.
    press(Qt::Key_F4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATION WHERE STATION = 4").toInt(), 1);

    messages.clear();
    messages.answers = {true};
    press(Qt::Key_F4);
    EXPECT_EQ(messages.shown, QStringList{" Удалено "});
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATION WHERE STATION = 4").toInt(), 0);
    // After a delete the current row moves to the next station, 5.
    EXPECT_EQ(fm->CurrentStation(), 5);

    // The last row: nothing to stand on afterwards.
    messages.answers = {true};
    // Deleting the last row leaves no current station, which reads 0.
    go(7);
    press(Qt::Key_F4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM STATION WHERE STATION = 7").toInt(), 0);
    EXPECT_EQ(fm->CurrentStation(), 0);
}

TEST_F(StationTest, PickerHandsBackTheStationChosenByEnterAndNeverAGroup)
{
    seed("INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (50, 'Север');\n");
    startDm();
    // The callback runs once the modal picker is shown and drives it. PickStation's initial text
    // "черк" filters the list to one row.
    WhenShown([](QDialog* d) {
        auto* fm = static_cast<TFmStation*>(d);
        EXPECT_EQ(fm->EdFName->text(), "черк");
        EXPECT_EQ(fm->Stations()->rowCount(), 1);
        // Enter in the group grid chooses nothing.
        fm->PcLower->setCurrentWidget(fm->TsGroups);
        fm->LoadGroups();
        fm->DBGGroup->setFocus();
        // Enter in the group grid chooses nothing and keeps the picker open. Only Enter in the
        // station grid returns station 3.
        Press(d, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        fm->DBGStation->setFocus();
        Press(d, Qt::Key_Return);
    });
    const TFmStation::TPicked picked = TFmStation::PickStation(*dm, "черк");
    EXPECT_EQ(picked.station, 3);
    EXPECT_EQ(picked.name, "Новочеркасск");

    // Esc in the search box empties it; in the list it closes without a choice.
    WhenShown([](QDialog* d) {
        // Esc in the station grid closes the picker, and the result is station 0.
        static_cast<TFmStation*>(d)->DBGStation->setFocus();
        Press(d, Qt::Key_Escape);
    });
    EXPECT_EQ(TFmStation::PickStation(*dm).station, 0);
}

TEST_F(StationTest, ShowStationListsOnlyThatStation)
{
    startDm();
    // ShowStation lists only station 5 and makes it current. F10 closes the screen so that the
    // call returns.
    WhenShown([](QDialog* d) {
        auto* fm = static_cast<TFmStation*>(d);
        EXPECT_EQ(fm->Stations()->rowCount(), 1);
        EXPECT_EQ(fm->CurrentStation(), 5);
        Press(d, Qt::Key_F10);
    });
    TFmStation::ShowStation(*dm, 5);
}

TEST_F(StationTest, F5AndF7TakeTheStationsOfTheMerge)
{
    open();
    // F5 on station 4 and F7 on station 5 fill the merge page, with 4 kept and 5 dropped, and
    // switch to it.
    go(4);
    press(Qt::Key_F5);
    go(5);
    press(Qt::Key_F7);
    EXPECT_EQ(fm->PcLower->currentWidget(), fm->TsMerge);
    EXPECT_EQ(fm->MergeKeepId, 4);
    EXPECT_EQ(fm->MergeDropId, 5);
    EXPECT_EQ(fm->EdMerge1->text(), "Шахты");
    EXPECT_EQ(fm->EdMerge2->text(), "Азов");
}

TEST_F(StationTest, GroupsKeepTheirMembersOnce)
{
    open();
    fm->PcLower->setCurrentWidget(fm->TsGroups);
    // The group name is trimmed before saving, and the box is cleared.
    fm->EdGroup->setText("  Юг ");
    ASSERT_TRUE(fm->AddGroup());
    EXPECT_EQ(value("SELECT INF FROM GRUP_ST").toString(), "Юг");
    EXPECT_TRUE(fm->EdGroup->text().isEmpty());
    go(5);
    ASSERT_TRUE(fm->AddMember());
    // A second add of the same station is refused with a message and adds no member.
    EXPECT_FALSE(fm->AddMember());
    EXPECT_EQ(messages.shown, QStringList{"Данная автостанция присутствует в группе "});
    ASSERT_EQ(fm->Members()->rowCount(), 1);
    EXPECT_EQ(fm->Members()->text(0, "NAMESTATION"), "Азов");

    messages.answers = {true};
    // Deleting the group also removes its members.
    ASSERT_TRUE(fm->DeleteGroup());
    EXPECT_EQ(value("SELECT COUNT(*) FROM GRUP_ST").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM GRUP_ST_INF").toInt(), 0);
    EXPECT_EQ(fm->Groups()->rowCount(), 0);
}

TEST_F(StationTest, InformationPageNeedsATripAndForgetsItWhenCleared)
{
    seed("UPDATE STATION SET ST_TAKE = 7, KOMISSION = 3 WHERE STATION = 2;\n");
    open();
    go(2);
    // Without InfoTripId the info page refuses and says that no trip is given.
    EXPECT_FALSE(fm->ComputeInfo());
    EXPECT_EQ(messages.shown, QStringList{"Не указан рейс "});

    messages.clear();
    fm->InfoTripId = 1;
    fm->EdInfoTrip->setText("101");
    ASSERT_TRUE(fm->ComputeInfo());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Station 2's seeded fees of 7 and 3 are printed with two decimals.
    EXPECT_EQ(fm->EdInfo->text(), "Ст. сбор = 7.00 Комиссия = 3.00");

    // Clearing resets both the trip text and InfoTripId, so the next compute fails again and
    // writes nothing to EdInfo.
    fm->BtnInfoClear->click();
    EXPECT_TRUE(fm->EdInfoTrip->text().isEmpty());
    EXPECT_EQ(fm->InfoTripId, 0);
    fm->EdInfo->clear();
    EXPECT_FALSE(fm->ComputeInfo());
    EXPECT_EQ(messages.shown, QStringList{"Не указан рейс "});
    EXPECT_TRUE(fm->EdInfo->text().isEmpty());
}


TEST_F(StationTest, EscInACellDropsTheEditAndKeepsTheScreen)
{
    open();
    go(4);
    fm->DBGStation->setCurrentIndex(fm->Stations()->index(fm->CurrentRow(), fm->Stations()->columnOf("KOD")));
    type("5");
    ASSERT_NE(focused(), fm->DBGStation);
    // The first Esc drops the cell edit without writing, returns focus to the grid and keeps the
    // screen. The second Esc closes it.
    press(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fm->isVisible());
    EXPECT_EQ(focused(), fm->DBGStation);
    EXPECT_EQ(value("SELECT KOD FROM STATION WHERE STATION = 4").toString(), "0620004");
    press(Qt::Key_Escape);
    EXPECT_FALSE(fm->isVisible());
}


TEST_F(StationTest, CodeGroupingListsStationsSharingACodeUnderTheFirstOfThem)
{
    // Station 20 shares Аксай's code, 21 has the same code with a trailing space, and 22 has no
    // code.
    seed("INSERT INTO STATION (STATION, NAME, KOD) VALUES (20, 'Аксай (старый)', '0610101');\n"
         "INSERT INTO STATION (STATION, NAME, KOD) VALUES (21, 'Аксай-2', '0610101 ');\n"
         "INSERT INTO STATION (STATION, NAME, KOD) VALUES (22, 'Без кода', NULL);\n");
    open();
    fm->PcUpper->setCurrentIndex(1);
    fm->FindCodeGroups();
    QStringList main;
    // At most 8 rows are read, which is enough to see whether more than the expected 7 groups
    // appear.
    for (int r = 0; r < 8 && r < fm->DBGKodMain->model()->rowCount(); ++r)
        main << fm->DBGKodMain->model()->index(r, 1).data().toString();
    // There is one main row per code. The NULL code forms no group, and Аксай-2 is not a separate
    // main row because its padded code falls under Аксай's.
    EXPECT_EQ(main.size(), 7);
    EXPECT_FALSE(main.contains("Без кода"));
    EXPECT_FALSE(main.contains("Аксай-2"));

    fm->EdKodFind->setText("акс");
    fm->FindCodeGroups();
    ASSERT_EQ(fm->DBGKodMain->model()->rowCount(), 1);
    EXPECT_EQ(fm->DBGKodMain->model()->index(0, 1).data().toString(), "Аксай");
    ASSERT_EQ(fm->DBGKodSub->model()->rowCount(), 2);
    EXPECT_EQ(fm->DBGKodSub->model()->index(0, 1).data().toString(), "Аксай (старый)");
    // Under Аксай both other stations appear as subordinates. The padded code is shown trimmed.
    EXPECT_EQ(fm->DBGKodSub->model()->index(1, 0).data().toString(), "0610101");
    EXPECT_TRUE(messages.shown.isEmpty());
}


TEST_F(StationTest, TheListAndAGroupsMembersAreOneStatementEach)
{
    seed("INSERT INTO GRUP_ST (GRUP_ST, INF) VALUES (50, 'Север');\n"
         "INSERT INTO GRUP_ST_INF (GRUP_ST, STATION) VALUES (50, 2);\n"
         "INSERT INTO GRUP_ST_INF (GRUP_ST, STATION) VALUES (50, 3);\n"
         "INSERT INTO GRUP_ST_INF (GRUP_ST, STATION) VALUES (50, 4);\n");
    open();
    // With ChView off, loading reads no trip types, so LoadStations costs exactly one statement.
    fm->ChView->setChecked(false);   // no trip types read on the way
    qint64 before = StatementCount();
    fm->LoadStations();
    EXPECT_EQ(StatementCount() - before, 1);
    fm->LoadGroups();
    // The first LoadGroups is not counted. The counted one costs two statements: the groups, then
    // the members of the first group.
    before = StatementCount();
    fm->LoadGroups();
    EXPECT_EQ(StatementCount() - before, 2);   // the groups, then the members of the first
    ASSERT_EQ(fm->Members()->rowCount(), 3);
    EXPECT_EQ(fm->Members()->text(2, "NAMESTATION"), "Шахты");
}

TEST_F(StationTest, CtrlEExportsTheListedStationsToAWorkbook)
{
    QStringList opened;
    // The opener is replaced so that the export is captured instead of launched.
    const DocumentOpener previous = SetDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    open();
    type("ш");
    go(4);
    press(Qt::Key_E, Qt::ControlModifier);
    // The opener is restored before the assertions, so a failing ASSERT cannot leave it in place.
    SetDocumentOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(".xlsx"));
    EXPECT_TRUE(QFile::exists(opened.first()));
    QFile::remove(opened.first());
}


TEST_F(StationTest, ACodeChangedOnAnotherWorkstationIsNotOverwritten)
{
    open();
    go(4);
    // Another workstation changes the code after this one read the list.
    {
        // The change is committed in its own transaction, after this screen read the list.
        Transaction tx(dm->DbFastTrans());
        ASSERT_TRUE(execOn(dm->DbFastTrans(), "UPDATE STATION SET KOD = '0629999' WHERE STATION = 4"));
        ASSERT_TRUE(tx.commit());
    }
    // PostStation sees that the stored code differs from the one the screen read. It refuses,
    // warns, keeps the other workstation's value, refreshes the row once events run, and stays on
    // station 4.
    EXPECT_FALSE(fm->PostStation(fm->CurrentRow(), "KOD", "0620001"));
    EXPECT_EQ(messages.shown,
              QStringList{" Информация изменена на другом рабочем месте. Проверьте данные и повторите "});
    EXPECT_EQ(value("SELECT KOD FROM STATION WHERE STATION = 4").toString(), "0629999");
    QCoreApplication::processEvents();
    EXPECT_EQ(fm->Stations()->text(fm->CurrentRow(), "KOD"), "0629999");
    EXPECT_EQ(fm->CurrentStation(), 4);
}

} // namespace
