#include "ui/common/messages.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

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

bool boxAsk(const QString& question, bool yesFirst, QWidget* parent)
{
    QMessageBox box(ownerOf(parent));
    box.setWindowTitle(QStringLiteral("???"));
    box.setText(question + QStringLiteral(" ?"));
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yesFirst ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

namespace Messages {

void Show(const QString& text, QWidget* parent)
{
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
    return boxAsk(question, yesFirst, parent);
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
