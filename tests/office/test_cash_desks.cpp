// The cash-desk list: every desk listed, adding, editing in place, the find
// field, and the picker.
#include "office_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "office/fm_chack_out.h"

namespace office {
namespace {

// Each test calls open() first to build and show the cash-desk window on the shared data module;
// names() then reads what the window's list holds.
class CashDeskTest : public OfficeTest {
protected:
    void TearDown() override
    {
        // The window is built on *dm, so it is destroyed before the base fixture's teardown runs.
        fm.reset();
        OfficeTest::TearDown();
    }

    void open()
    {
        fm = std::make_unique<TFmChackOut>(*dm);
        ASSERT_TRUE(ShowActive(fm.get()));
        // Messages raised while the window opens are dropped, so each test checks only what its
        // own keys produce.
        messages.clear();
    }

    QStringList names() const
    {
        QStringList out;
        // Rows are read from the window's own model in display order, so a narrowed list yields
        // only the rows still shown.
        for (const TCashDeskRow& r : fm->List()->rows())
            out << r.Name;
        return out;
    }

    std::unique_ptr<TFmChackOut> fm;
};

TEST_F(CashDeskTest, ListsEveryDeskWithItsKeyShown)
{
    open();
    EXPECT_EQ(fm->windowTitle(), "Кассы");
    EXPECT_EQ(names(), (QStringList{"Касса 0", "Касса 1", "Багажная"}));
    EXPECT_EQ(Focused(fm.get()), fm->DBGCheckOut);
    // The key label follows the current row: desk 0 on opening, desk 1 after one Down.
    EXPECT_EQ(fm->DBTextCheckOut->text(), "0");
    Press(fm.get(), Qt::Key_Down);
    EXPECT_EQ(fm->DBTextCheckOut->text(), "1");
}

TEST_F(CashDeskTest, AddingADesk)
{
    open();
    Press(fm.get(), Qt::Key_F9);
    ASSERT_EQ(Focused(fm.get()), fm->EdName);
    // A name of spaces only is refused with a message and nothing is inserted, so the count stays
    // at the three seeded desks.
    Type(fm.get(), "   ");
    Press(fm.get(), Qt::Key_Return);
    EXPECT_EQ(messages.shown, QStringList{" Не указано наименование "});
    EXPECT_EQ(value("SELECT COUNT(*) FROM CHECKOUT").toInt(), 3);

    fm->EdName->clear();
    // Outer spaces are trimmed and the quotes are kept as typed; the new desk becomes current with
    // key 3.
    Type(fm.get(), " Касса 'Север' ");
    Press(fm.get(), Qt::Key_Return);
    EXPECT_EQ(fm->EdName->text(), "");
    EXPECT_EQ(Focused(fm.get()), fm->DBGCheckOut);
    ASSERT_TRUE(fm->CurrentRow());
    EXPECT_EQ(fm->CurrentRow()->Name, "Касса 'Север'");
    EXPECT_EQ(fm->CurrentRow()->Checkout, 3);
    EXPECT_EQ(value("SELECT NAME FROM CHECKOUT WHERE CHECKOUT = 3").toString(), "Касса 'Север'");
}

TEST_F(CashDeskTest, FindNarrowsTheListByAFragment)
{
    open();
    Press(fm.get(), Qt::Key_F8);
    ASSERT_EQ(Focused(fm.get()), fm->EdFind);
    // "КАСС" in capitals still finds both "Касса" rows, so the match ignores letter case;
    // "Багажная" holds no such fragment and drops out.
    Type(fm.get(), "КАСС");
    EXPECT_EQ(names(), (QStringList{"Касса 0", "Касса 1"}));
    Type(fm.get(), "%");
    EXPECT_EQ(names(), (QStringList{"Касса 0", "Касса 1"}));   // "%" matches anything after it
    fm->EdFind->clear();
    // An empty find field brings back all three desks.
    EXPECT_EQ(names().size(), 3);
}

// A key typed in the list opens the cell's editor; Esc drops the change and
// leaves the window open, Enter stores it at once.
TEST_F(CashDeskTest, CellsAreEditedInPlace)
{
    open();
    Press(fm.get(), Qt::Key_Right);   // to the information column
    // Typing a letter opens the cell editor, which takes the focus from the grid.
    Type(fm.get(), "x");
    ASSERT_NE(Focused(fm.get()), fm->DBGCheckOut);
    Press(fm.get(), Qt::Key_Escape);
    EXPECT_TRUE(fm->isVisible());
    EXPECT_EQ(value("SELECT INF FROM CHECKOUT WHERE CHECKOUT = 0").toString(), "у входа");

    Press(fm.get(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(Focused(fm.get()));
    ASSERT_TRUE(editor);
    editor->setText("у окна");
    Press(fm.get(), Qt::Key_Return);
    QApplication::processEvents();   // the grid stores the cell once the key is handled
    EXPECT_TRUE(fm->isVisible());
    EXPECT_EQ(value("SELECT INF FROM CHECKOUT WHERE CHECKOUT = 0").toString(), "у окна");
    EXPECT_EQ(messages.shown, QStringList());
}

TEST_F(CashDeskTest, PickerHandsBackTheChosenDeskOrNothing)
{
    // The handler runs once the picker dialog appears; two Downs move the current row from desk 0
    // to desk 2 before Return chooses it.
    WhenShown([](QDialog* d) {
        Press(d, Qt::Key_Down);
        Press(d, Qt::Key_Down);
        Press(d, Qt::Key_Return);
    });
    const TPick picked = TFmChackOut::PickCashDesk(*dm);
    EXPECT_EQ(picked.key, 2);
    EXPECT_EQ(picked.text, "Багажная");

    // Desk 0 is chosen like any other; closing chooses nothing.
    WhenShown([](QDialog* d) { Press(d, Qt::Key_Return); });
    // Desk 0 has key 0, so the chosen flag, not the key, is what tells a pick from none.
    const TPick zero = TFmChackOut::PickCashDesk(*dm);
    EXPECT_EQ(zero.key, 0);
    EXPECT_EQ(zero.text, "Касса 0");
    EXPECT_TRUE(zero.chosen);
    EXPECT_TRUE(bool(zero));

    WhenShown([](QDialog* d) { Press(d, Qt::Key_Escape); });
    // Esc yields key 0 as well, with chosen false, so callers must test chosen or the bool
    // conversion.
    const TPick none = TFmChackOut::PickCashDesk(*dm);
    EXPECT_EQ(none.key, 0);
    EXPECT_FALSE(none.chosen);
    EXPECT_FALSE(bool(none));
}

} // namespace
} // namespace office
