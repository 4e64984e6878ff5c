/*
 * Implements the masked entries. check() asks the subclass's acceptable() and, on an impossible
 * value, reports it, refocuses the field and selects its text. Values are read back by parsing the
 * text with fixed formats, so a filled but impossible mask parses as invalid. TDateField keeps the
 * last real date in last_ and signals only when the text becomes a different real date.
 */
#include "ui/common/entry_fields.h"

#include "app/messages.h"

#include <QKeyEvent>

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

QString TEntryField::wrongEntryText()
{
    return QStringLiteral(" Не верно указана информация ");
}

bool TEntryField::check()
{
    if (acceptable())
        return true;
    Messages::Show(wrongEntryText(), this);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

TTimeField::TTimeField(const QTime& time, QWidget* parent) : TEntryField(parent)
{
    setInputMask(QStringLiteral("00:00;_"));
    setTime(time);
}

QTime TTimeField::time() const
{
    return QTime::fromString(text(), kTimeFormat);
}

void TTimeField::setTime(const QTime& time)
{
    // 09:05:42 shows as "09:05"; an invalid time empties the field.
    setText(time.isValid() ? QTime(time.hour(), time.minute()).toString(kTimeFormat) : QString());
}

void TTimeField::keyPressEvent(QKeyEvent* e)
{
    const int step = e->key() == Qt::Key_Up ? 1 : e->key() == Qt::Key_Down ? -1 : 0;
    if (step != 0 && e->modifiers() == Qt::NoModifier) {
        if (const QTime t = time(); t.isValid())
            setTime(t.addSecs(step * 60));
        return;
    }
    TEntryField::keyPressEvent(e);
}

TDateField::TDateField(const QDate& date, QWidget* parent) : TEntryField(parent)
{
    setInputMask(QStringLiteral("00.00.0000;_"));
    setDate(date);
    // Connected after the preset, so the preset sets last_ without signalling. A later setDate
    // does signal a new date, since setText fires textChanged before last_ is updated.
    connect(this, &QLineEdit::textChanged, this, &TDateField::textEdited);
}

QDate TDateField::date() const
{
    return QDate::fromString(text(), kDateFormat);
}

void TDateField::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(kDateFormat) : QString());
    last_ = date.isValid() ? date : last_;
}

void TDateField::textEdited()
{
    const QDate d = date();
    if (d.isValid() && d != last_) {
        last_ = d;
        emit dateChanged(d);
    }
}

void TDateField::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier) {
        const QDate d = date();
        QDate to;
        switch (e->key()) {
        // addMonths keeps the day when it can, else takes the month's last day: 31.01.2025 with
        // PageUp gives 28.02.2025.
        case Qt::Key_Up: to = d.addDays(1); break;
        case Qt::Key_Down: to = d.addDays(-1); break;
        case Qt::Key_PageUp: to = d.addMonths(1); break;
        case Qt::Key_PageDown: to = d.addMonths(-1); break;
        default: break;
        }
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp
            || e->key() == Qt::Key_PageDown) {
            if (d.isValid())
                setDate(to);
            return;
        }
    }
    TEntryField::keyPressEvent(e);
}
