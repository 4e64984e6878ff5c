/*
 * Tests the shared form base through TinyForm, a small dialog with two edits, a check box and a
 * read-only choice line. The last two sit in a group-box pane, and all four are given as the Enter
 * order. Enter must walk that order, skipping disabled and hidden widgets, and the last Enter
 * confirms. The focused widget is coloured, the others show their resting colours, and the status
 * bar shows the hint. Key handling covers F5 reaching the form once, the default and custom close
 * keys, pane-level close keys, and switching Escape off.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "ui/common/form_base.h"
#include "support/dialog_driver.h"

namespace {

// A small screen: an edit, a read-only edit, a check box and a choice line,
// the last two inside a pane, and a status bar.
class TinyForm : public TFmBase {
public:
    // The order of calls decides the Enter order edA, edB, chC, edD. edD is both read-only and the
    // choice line, so it takes the choice focus colour. chC and edD are placed in a pane so the
    // close-key tests can give that pane its own keys.
    TinyForm()
    {
        auto* box = new QVBoxLayout(this);
        edA = add(box, new QLineEdit, "EdA");
        edA->setStatusTip(QStringLiteral("Укажите номер"));
        edB = add(box, new QLineEdit, "EdB");
        edB->setReadOnly(true);
        edB->setToolTip(QStringLiteral("Только для чтения"));
        auto* pane = new QGroupBox;
        auto* paneBox = new QVBoxLayout(pane);
        box->addWidget(pane);
        chC = add(paneBox, new QCheckBox(QStringLiteral("Флаг")), "ChC");
        edD = add(paneBox, new QLineEdit, "EdD");
        edD->setReadOnly(true);
        setChoiceLine(edD);
        bar = new QStatusBar;
        box->addWidget(bar);
        setStatusBar(bar);
        setEnterOrder({edA, edB, chC, edD});
    }

    // Names the widget, so tests and case names can refer to it, and adds it to the given layout.
    template <class W>
    W* add(QVBoxLayout* box, W* w, const char* name)
    {
        w->setObjectName(QString::fromLatin1(name));
        box->addWidget(w);
        return w;
    }

    QLineEdit* edA;
    QLineEdit* edB;
    QCheckBox* chC;
    QLineEdit* edD;
    QStatusBar* bar;

    // Counts how many times F5 reached the form's key hook.
    int f5Seen = 0;
    bool confirmed = false;

protected:
    // Returning false leaves the key unhandled, so the base class still applies its own handling
    // after the count.
    bool formKeyPress(QWidget*, QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F5)
            ++f5Seen;
        return false;
    }
    // Records the confirmation, then defers to the base, which must still accept the dialog.
    void confirm() override
    {
        confirmed = true;
        TFmBase::confirm();
    }
};

// The hint comes from the status tip, or else from the tool tip, so edA shows its status tip, edB
// its tool tip, and the others nothing. At each step, only the focused widget carries its focus
// colour. Return on edD ends the walk by confirming, and the result is Accepted.
TEST(FormBase, EnterWalksTheOrderWithHighlightAndHint)
{
    TinyForm f;
    ASSERT_TRUE(ShowActive(&f));
    ASSERT_EQ(Focused(&f), f.edA);

    struct Step {
        QWidget* focused;
        QColor focusColor;
        QString hint;
    };
    const Step steps[] = {
        {f.edA, TFmBase::focusColor(), QStringLiteral("Укажите номер")},
        {f.edB, TFmBase::focusColor(), QStringLiteral("Только для чтения")},
        {f.chC, TFmBase::focusColor(), QString()},
        {f.edD, TFmBase::choiceFocusColor(), QString()},
    };
    // Resting colours in the same order as steps: an edit shows the window colour, read-only
    // fields the read-only colour, and the check box its own.
    const QColor rest[] = {TFmBase::windowColor(), TFmBase::readOnlyColor(), TFmBase::checkBoxColor(),
                           TFmBase::readOnlyColor()};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focused->objectName().toStdString());
        EXPECT_EQ(Focused(&f), s.focused);
        EXPECT_EQ(f.bar->currentMessage(), s.hint);
        int i = 0;
        for (const Step& other : steps) {
            const QColor want = other.focused == s.focused ? other.focusColor : rest[i];
            EXPECT_EQ(TFmBase::shownColor(other.focused), want) << other.focused->objectName().toStdString();
            ++i;
        }
        EXPECT_FALSE(f.confirmed);
        Press(&f, Qt::Key_Return);
    }
    EXPECT_TRUE(f.confirmed);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(FormBase, HighlightColoursAreDistinct)
{
    // Otherwise the walk above proves nothing.
    const QColor all[] = {TFmBase::focusColor(), TFmBase::choiceFocusColor(), TFmBase::windowColor(),
                          TFmBase::readOnlyColor(), TFmBase::checkBoxColor()};
    // Each pair is compared once, so any two equal colours fail with their indices.
    for (size_t i = 0; i < std::size(all); ++i)
        for (size_t j = i + 1; j < std::size(all); ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
}

// edB is disabled and chC hidden, so one keypad Enter from edA lands straight on edD.
TEST(FormBase, EnterSkipsDisabledInputs)
{
    TinyForm f;
    f.edB->setEnabled(false);
    f.chC->hide();
    ASSERT_TRUE(ShowActive(&f));
    Press(&f, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Focused(&f), f.edD);
}

TEST(FormBase, AnotherWindowTakingTheFocusKeepsTheHighlight)
{
    TinyForm f;
    ASSERT_TRUE(ShowActive(&f));
    // A focus-out caused by another window becoming active must not remove the highlight or the
    // hint.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(f.edA, &out);
    EXPECT_EQ(TFmBase::shownColor(f.edA), TFmBase::focusColor());
    EXPECT_EQ(f.bar->currentMessage(), QStringLiteral("Укажите номер"));
}

TEST(FormBase, ScreenSeesEachKeyOnceWhereverTheFocusIs)
{
    TinyForm f;
    ASSERT_TRUE(ShowActive(&f));
    f.edD->setFocus();
    // F5 must be counted exactly once, not once per parent it passes through, and it must not
    // close the form.
    Press(&f, Qt::Key_F5); // edD lets F5 pass up through the pane to the form
    EXPECT_EQ(f.f5Seen, 1);
    EXPECT_TRUE(f.isVisible());
}

struct CloseCase {
    const char* name;
    // Close keys for the whole form; an empty list with useDefault false leaves no close key.
    QList<int> formKeys;     // empty entry list with useDefault: keep the default
    bool useDefault;
    // Close keys for the pane; when set, they replace the form's keys while focus is inside the
    // pane.
    QList<int> paneKeys;     // set for the pane when not empty
    // Whether Escape closes the form.
    bool escCancels;
    // Moves focus to edD, inside the pane, before the key is pressed.
    bool focusInPane;
    int key;
    // Whether the key must hide the form.
    bool closes;
};

class FormBaseClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(FormBaseClose, Keys)
{
    const CloseCase& c = GetParam();
    TinyForm f;
    if (!c.useDefault)
        f.setCloseKeys(c.formKeys);
    if (!c.paneKeys.isEmpty())
        f.setCloseKeys(f.chC->parentWidget(), c.paneKeys);
    f.setEscCancels(c.escCancels);
    ASSERT_TRUE(ShowActive(&f));
    if (c.focusInPane)
        f.edD->setFocus();
    Press(&f, c.key);
    // Closing by a key hides the form with the result Rejected.
    EXPECT_EQ(!f.isVisible(), c.closes);
    if (c.closes)
        EXPECT_EQ(f.result(), QDialog::Rejected);
}

// Listed by name, not as bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// F10 closes by default. Setting F9 replaces F10 rather than adding to it, and an empty list
// leaves no close key. A pane's key works only while focus is inside the pane, and there it
// replaces the form's F10. Escape closes unless switched off.
const CloseCase kCloseCases[] = {
    {"F10ClosesByDefault", {}, true, {}, true, false, Qt::Key_F10, true},
    {"F9DoesNotByDefault", {}, true, {}, true, false, Qt::Key_F9, false},
    {"F9WhenSet", {Qt::Key_F9}, false, {}, true, false, Qt::Key_F9, true},
    {"F10NotWhenF9Set", {Qt::Key_F9}, false, {}, true, false, Qt::Key_F10, false},
    {"NoCloseKeys", {}, false, {}, true, false, Qt::Key_F10, false},
    {"PaneOwnKeyInPane", {}, true, {Qt::Key_F9}, true, true, Qt::Key_F9, true},
    {"PaneOwnKeyReplacesFormKey", {}, true, {Qt::Key_F9}, true, true, Qt::Key_F10, false},
    {"PaneKeyNotOutsidePane", {}, true, {Qt::Key_F9}, true, false, Qt::Key_F9, false},
    {"EscCancels", {}, true, {}, true, false, Qt::Key_Escape, true},
    {"EscSwitchedOff", {}, true, {}, false, false, Qt::Key_Escape, false},
};

INSTANTIATE_TEST_SUITE_P(FormBase, FormBaseClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
