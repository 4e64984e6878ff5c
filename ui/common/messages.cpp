/*
 * Routes every message and yes/no question through one replaceable handler kept in a
 * function-local static. With no show or ask function set, Show falls back to a modal OK box and
 * Ask falls back to AskYesNo. MessageCapture swaps in a recording handler for its lifetime and
 * puts the previous one back when destroyed.
 */
#include "ui/common/messages.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

#include "ui/common/dialogs.h"

Q_LOGGING_CATEGORY(lcMsg, "dispatcher.messages")

namespace {

Messages::Handler& current()
{
    static Messages::Handler h;
    return h;
}

QWidget* ownerOf(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

void boxShow(const QString& text, QWidget* parent)
{
    QMessageBox box(ownerOf(parent));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

namespace Messages {

void Show(const QString& text, QWidget* parent)
{
    // The message is logged before it is shown, whichever handler shows it; an installed handler
    // gets no parent, only the fallback box uses it.
    qCInfo(lcMsg).noquote() << "message:" << text;
    if (current().show)
        current().show(text);
    else
        boxShow(text, parent);
}

bool Ask(const QString& question, bool yesFirst, QWidget* parent)
{
    if (current().ask)
        return current().ask(question, yesFirst);
    return AskYesNo(question, yesFirst, ownerOf(parent));
}

Handler SetHandler(Handler h)
{
    // The old handler is moved out and handed back whole, so nested captures restore in reverse
    // order.
    Handler old = std::move(current());
    current() = std::move(h);
    return old;
}

} // namespace Messages

MessageCapture::MessageCapture()
{
    previous_ = Messages::SetHandler({
        [this](const QString& t) { shown << t; },
        [this](const QString& q, bool) {
            asked << q;
            if (answers.empty())
                return defaultAnswer;
            bool a = answers.front();
            answers.pop_front();
            return a;
        },
    });
}

MessageCapture::~MessageCapture()
{
    Messages::SetHandler(std::move(previous_));
}
