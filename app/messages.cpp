/*
 * Routes every message and question to a replaceable handler, falling back to the default one. Two
 * function-local statics hold the current and default handlers. Show logs each text before handing
 * it on, and Ask answers false when neither handler has an ask function. MessageCapture swaps in a
 * recording handler while it lives and puts the previous one back on destruction, so captures
 * nest.
 */
#include "app/messages.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMsg, "dispatcher.messages")

namespace {

Messages::Handler& fallback()
{
    static Messages::Handler h;
    return h;
}

Messages::Handler& current()
{
    static Messages::Handler h;
    return h;
}

} // namespace

namespace Messages {

void Show(const QString& text, QWidget* parent)
{
    qCInfo(lcMsg).noquote() << "message:" << text;
    // Each function is checked on its own, so a handler with only show set still uses the
    // default's ask.
    if (current().show)
        current().show(text, parent);
    else if (fallback().show)
        fallback().show(text, parent);
}

bool Ask(const QString& question, bool yesFirst, QWidget* parent)
{
    if (current().ask)
        return current().ask(question, yesFirst, parent);
    if (fallback().ask)
        return fallback().ask(question, yesFirst, parent);
    qCInfo(lcMsg).noquote() << "question without an answer:" << question;
    return false;
}

void SetDefaultHandler(Handler h)
{
    fallback() = std::move(h);
}

Handler SetHandler(Handler h)
{
    Handler old = std::move(current());
    current() = std::move(h);
    return old;
}

} // namespace Messages

MessageCapture::MessageCapture()
{
    previous_ = Messages::SetHandler({
        [this](const QString& t, QWidget*) { shown << t; },
        [this](const QString& q, bool, QWidget*) {
            asked << q;
            // With the queue empty, every further question gets defaultAnswer.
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
    // Restores whatever was current at construction, so captures must end in reverse order of
    // creation.
    Messages::SetHandler(std::move(previous_));
}
