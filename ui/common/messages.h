#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QWidget;

// Every message box and yes/no question of the program passes through here,
// so that one place decides how they look and tests can read the exact texts.
namespace Messages {

// A plain message with an OK button. Texts are shown exactly as given,
// leading and trailing blanks included.
void Show(const QString& text, QWidget* parent = nullptr);

// A yes/no question through the yes/no dialog (AskYesNo, which appends " ?");
// true for "Да". `yesFirst` puts the focus on "Да".
bool Ask(const QString& question, bool yesFirst, QWidget* parent = nullptr);

struct Handler {
    std::function<void(const QString&)> show;
    std::function<bool(const QString&, bool)> ask;
};

// Replaces the handler; returns the previous one. An empty handler restores the
// message boxes.
Handler SetHandler(Handler h);

} // namespace Messages

// Records what would have been shown while it lives, and answers questions
// from a queue (or with `defaultAnswer` once the queue is empty).
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList shown;       // messages, in order
    QStringList asked;       // questions, in order
    std::deque<bool> answers;
    bool defaultAnswer = false;

    void clear() { shown.clear(); asked.clear(); }

private:
    Messages::Handler previous_;
};
