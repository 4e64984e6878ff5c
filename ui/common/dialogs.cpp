/*
 * Implements modal question dialogs on top of TFmAsk, each as a private class behind one public
 * Ask function. Every Ask function builds its dialog on the stack, runs exec, and reads the picker
 * or edit before the dialog is destroyed. The helper functions create named widgets without a
 * parent; they are reparented when added to the dialog's layouts. Whether a typed value is written
 * back after a refusal differs from function to function, so each one below states its own rule.
 */
#include "ui/common/dialogs.h"

#include "ui/common/entry_fields.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/dialogs_frame.h"
#include "ui/common/input_rules.h"

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QPushButton* addButton(QHBoxLayout* row, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // With auto-default off, QDialog does not turn the focused button into the default, so Enter
    // does not click it implicitly.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

QLabel* addLabel(QVBoxLayout* box, const QString& name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    box->addWidget(l);
    return l;
}

TDateField* newDatePicker(const QString& name, const QDate& date, const QString& hint)
{
    auto* d = new TDateField(date);
    d->setObjectName(name);
    d->setStatusTip(hint);
    return d;
}

// A null or invalid date is replaced with today's date.
QDate orToday(const QDate& d) { return d.isValid() ? d : QDate::currentDate(); }

// ---------------------------------------------------------------------------

class TFmYesNo : public TFmAsk {
public:
    TFmYesNo(const QString& question, bool yesFirst, QWidget* parent)
        : TFmAsk(QStringLiteral("FmYesNo"), QStringLiteral("???"), parent)
        , yesFirst_(yesFirst)
    {
        // " ?" is appended to the question, so callers pass the question without its mark.
        auto* label = addLabel(body(), QStringLiteral("LQuestion"), question + QStringLiteral(" ?"));
        label->setAlignment(Qt::AlignCenter);
        auto* row = buttonRow();
        yes_ = addButton(row, QStringLiteral("BtnYes"), QStringLiteral("Да"));
        no_ = addButton(row, QStringLiteral("BtnNo"), QStringLiteral("Нет"));
        connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
        connect(no_, &QPushButton::clicked, this, &QDialog::reject);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        // The starting button is set each time the dialog is shown: Yes when yesFirst is set,
        // otherwise No.
        focusAsDefault(yesFirst_ ? yes_ : no_);
        TFmAsk::showEvent(e);
    }

    bool formKeyPress(QWidget*, QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
            // Left and Right both switch to the other button; with two buttons the direction does
            // not matter. The focusWidget test also counts Yes as current when the window is not
            // active.
            focusAsDefault(yes_->hasFocus() || focusWidget() == yes_ ? no_ : yes_);
            return true;
        }
        return false;
    }

private:
    bool yesFirst_;
    QPushButton* yes_;
    QPushButton* no_;
};

class TFmYesNoList : public TFmAsk {
public:
    static constexpr int kMaxLines = 100;

    TFmYesNoList(const QStringList& lines, int count, QWidget* parent)
        : TFmAsk(QStringLiteral("FmYesNoList"), QStringLiteral("Что будет"), parent)
    {
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("LbLines"));
        // Shows the smallest of count, 100 and the number of lines. For example, count 250 with
        // 300 lines shows 100, and count 5 with 3 lines shows 3.
        const int shown = std::min({count, kMaxLines, static_cast<int>(lines.size())});
        for (int i = 0; i < shown; ++i)
            list->addItem(lines[i]);
        QPalette p = list->palette();
        p.setColor(QPalette::Base, QColor(0x00, 0x80, 0x00));
        p.setColor(QPalette::Text, Qt::white);
        list->setPalette(p);
        body()->addWidget(list);
        auto* row = buttonRow();
        auto* yes = addButton(row, QStringLiteral("BtnYes"), QStringLiteral("Да"));
        no_ = addButton(row, QStringLiteral("BtnNo"), QStringLiteral("Нет"));
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no_, &QPushButton::clicked, this, &QDialog::reject);
        resize(480, 320);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        // No starts focused, so the starting answer declines.
        focusAsDefault(no_);
        TFmAsk::showEvent(e);
    }

private:
    QPushButton* no_;
};

class TFmTime : public TFmAsk {
public:
    TFmTime(const QTime& time, QWidget* parent)
        : TFmAsk(QStringLiteral("FmTime"), QStringLiteral("Укажите время"), parent)
    {
        picker = new TTimeField(time);
        picker->setObjectName(QStringLiteral("DtTime"));
        picker->setStatusTip(QStringLiteral("Укажите время и нажмите Enter Esc - отказаться"));
        body()->addWidget(picker);
        setEnterOrder({picker});
    }

    TTimeField* picker;
};

class TFmDateRange : public TFmAsk {
public:
    TFmDateRange(const QDate& first, const QDate& last, QWidget* parent)
        : TFmAsk(QStringLiteral("FmDateRange"), QStringLiteral("Укажите интервал дат"), parent)
    {
        const QString hint = QStringLiteral("Укажите дату Esc- Отказаться");
        from = newDatePicker(QStringLiteral("DtFirst"), first, hint);
        to = newDatePicker(QStringLiteral("DtLast"), last, hint);
        auto* row = new QHBoxLayout;
        row->addWidget(from);
        row->addWidget(to);
        body()->addLayout(row);
        setEnterOrder({from, to});
    }

    TDateField* from;
    TDateField* to;
};

class TFmDate : public TFmAsk {
public:
    TFmDate(const QDate& date, QWidget* parent)
        : TFmAsk(QStringLiteral("FmDate"), QStringLiteral("Укажите дату"), parent)
    {
        picker = newDatePicker(QStringLiteral("DtDate"), date,
                               QStringLiteral("Укажите дату и нажмите Enter Esc-Отказаться"));
        body()->addWidget(picker);
        // The calendar only shows where the picked date lies.
        auto* month = new QCalendarWidget;
        month->setObjectName(QStringLiteral("McDate"));
        month->setSelectedDate(date);
        month->setFocusPolicy(Qt::NoFocus);
        // The calendar's inner widgets keep their own focus policies, so each one is set
        // separately. Together with the mouse flag, this means the calendar can only follow the
        // picker and never be changed itself.
        for (QWidget* w : month->findChildren<QWidget*>())
            w->setFocusPolicy(Qt::NoFocus);
        month->setAttribute(Qt::WA_TransparentForMouseEvents);
        body()->addWidget(month);
        // Every change in the picker moves the calendar's selection to the same day.
        connect(picker, &TDateField::dateChanged, month, &QCalendarWidget::setSelectedDate);
        setEnterOrder({picker});
    }

    TDateField* picker;
};

class TFmCalendar : public TFmAsk {
public:
    explicit TFmCalendar(QWidget* parent)
        : TFmAsk(QStringLiteral("FmCalendar"), QStringLiteral("Календарь"), parent)
    {
        auto* tools = new QHBoxLayout;
        auto* ok = newTool(QStringLiteral("tbOk"), QStringLiteral("Подтвердить"), QStyle::SP_DialogApplyButton);
        auto* cancel = newTool(QStringLiteral("tbCancel"), QStringLiteral("Отказаться"),
                               QStyle::SP_DialogCancelButton);
        tools->addWidget(ok);
        tools->addWidget(cancel);
        tools->addStretch();
        body()->addLayout(tools);
        // The picker always starts at today, so AskCalendarDate ignores the date it is given.
        picker = newDatePicker(QStringLiteral("DtDate"), QDate::currentDate(),
                               QStringLiteral("Укажите дату и нажмите Enter Esc-Отказаться"));
        body()->addWidget(picker);
        connect(ok, &QToolButton::clicked, this, &QDialog::accept);
        connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
        ok_ = ok;
        cancel_ = cancel;
        setEnterOrder({picker});
    }

    TDateField* picker;

protected:
    // Confirm and cancel go through button clicks, so the keyboard takes the same accept and
    // reject path as the tool buttons.
    void confirm() override { ok_->click(); }
    void cancel() override { cancel_->click(); }

private:
    QToolButton* newTool(const QString& name, const QString& hint, QStyle::StandardPixmap icon)
    {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The tool buttons never take focus, so the keyboard stays in the picker.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }

    QToolButton* ok_;
    QToolButton* cancel_;
};

// Two caption lines and one edit: the frame of AskText and AskAmount.
class TFmLineAsk : public TFmAsk {
public:
    TFmLineAsk(const QString& name, const QString& caption, const QString& line1, const QString& line2,
               const QString& text, const QString& editName, QWidget* parent)
        : TFmAsk(name, caption, parent)
    {
        addLabel(body(), QStringLiteral("LLine1"), line1);
        addLabel(body(), QStringLiteral("LLine2"), line2);
        edit = new QLineEdit(text);
        edit->setObjectName(editName);
        body()->addWidget(edit);
        setEnterOrder({edit});
        // The width is fixed at 420 and the height follows the content.
        resize(420, sizeHint().height());
    }

    QLineEdit* edit;
};

class TFmText : public TFmLineAsk {
public:
    TFmText(const QString& initial, const QString& line1, const QString& line2, int mode, QWidget* parent)
        : TFmLineAsk(QStringLiteral("FmText"), QStringLiteral("Укажите необходимую информацию"), line1, line2,
                     initial, QStringLiteral("EdText"), parent)
    {
        edit->setStatusTip(QStringLiteral("Укажите информацию Enter-подтвердить Esc - Отказаться"));
        // Only the decimal and whole modes attach an input rule; any other mode leaves the text
        // free.
        if (mode == AskTextDecimal)
            InputRules::Attach(edit, InputRules::Rule::SignedMoney);
        else if (mode == AskTextWhole)
            InputRules::Attach(edit, InputRules::Rule::Whole);
        auto* row = buttonRow();
        auto* ok = addButton(row, QStringLiteral("BtnOk"), QStringLiteral("Подтвердить"));
        auto* cancel = addButton(row, QStringLiteral("BtnCancel"), QStringLiteral("Отказаться"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override
    {
        // Only a plain F2 in the edit is handled: it appends a dot and puts the cursor at the end,
        // so "12" becomes "12." without selecting anything.
        if (target != edit || e->key() != Qt::Key_F2 || e->modifiers() != Qt::NoModifier)
            return false;
        edit->setText(edit->text() + u'.');
        edit->end(false);
        return true;
    }
};

} // namespace

bool AskYesNo(const QString& question, bool yesFirst, QWidget* parent)
{
    TFmYesNo dlg(question, yesFirst, parent);
    // True only when the dialog is accepted; closing it any other way answers no.
    return dlg.exec() == QDialog::Accepted;
}

bool AskYesNoList(const QStringList& lines, int count, QWidget* parent)
{
    TFmYesNoList dlg(lines, count, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool AskTime(QTime& time, QWidget* parent)
{
    // Times are asked and compared in whole minutes.
    const QTime shown = time.isValid() ? time : QTime::currentTime();
    // Seconds are dropped from the start value, so 10:15:42 is offered as 10:15.
    TFmTime dlg(QTime(shown.hour(), shown.minute()), parent);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // What was typed comes back either way; an impossible value never does.
    if (dlg.picker->acceptable())
        time = dlg.picker->time();
    return ok;
}

bool AskDateRange(QDate& first, QDate& last, QWidget* parent)
{
    // Each end falls back to today on its own. Each is written back on its own whenever its field
    // holds an acceptable date, even if the dialog was refused.
    TFmDateRange dlg(orToday(first), orToday(last), parent);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (dlg.from->acceptable())
        first = dlg.from->date();
    if (dlg.to->acceptable())
        last = dlg.to->date();
    return ok;
}

bool AskDate(QDate& date, QWidget* parent)
{
    TFmDate dlg(orToday(date), parent);
    // Unlike AskTime and AskDateRange, the date is written back only after the dialog is accepted.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    date = dlg.picker->date();
    return true;
}

bool AskCalendarDate(QDate& date, QWidget* parent)
{
    TFmCalendar dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    date = dlg.picker->date();
    return true;
}

QString AskText(const QString& initial, const QString& line1, const QString& line2, int mode, QWidget* parent)
{
    TFmText dlg(initial, line1, line2, mode, parent);
    // A refusal returns an empty string, which cannot be told apart from an accepted empty entry.
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return dlg.edit->text();
}

bool AskAmount(const QString& line1, const QString& line2, double& value, QWidget* parent)
{
    TFmLineAsk dlg(QStringLiteral("FmAmount"), QStringLiteral("Укажите информацию"), line1, line2,
                   QString::number(value, 'f', 2), QStringLiteral("EdAmount"), parent);
    dlg.edit->setStatusTip(QStringLiteral("Укажите информацию и нажмите Enter. Escape-Отказаться"));
    InputRules::Attach(dlg.edit, InputRules::Rule::SignedMoney);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // The value is written even after a refusal. Blank text sets 0 and returns the dialog result.
    // Unparsable text returns false and keeps the old value. Parsable text is stored either way,
    // so "12.5" followed by Esc leaves 12.5 and returns false.
    const QString text = dlg.edit->text().trimmed();
    if (text.isEmpty()) {
        value = 0;
        return ok;
    }
    bool number = false;
    const double v = text.toDouble(&number);
    if (!number)
        return false;
    value = v;
    return ok;
}
