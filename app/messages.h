#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QWidget;

// Every message and yes/no question of the program passes through here, so
// that one place decides how they look and tests can read the exact texts.
// The data module and the operations below the screens report through it
// without knowing about windows: the program installs the message boxes at
// start-up (InstallMessageBoxes in the screen kit); until then a message is
// only logged and a question answered "no".
namespace Messages {

// A plain message with an OK button. Texts are shown exactly as given,
// leading and trailing blanks included. `parent` is the window the box
// belongs to (the active window when null).
void Show(const QString& text, QWidget* parent = nullptr);

// A yes/no question through the yes/no dialog (which appends " ?"); true for
// "Да". `yesFirst` puts the focus on "Да".
bool Ask(const QString& question, bool yesFirst, QWidget* parent = nullptr);

struct Handler {
    std::function<void(const QString&, QWidget*)> show;
    std::function<bool(const QString&, bool, QWidget*)> ask;
};

// The handler of the program (the message boxes), used whenever no other is
// set. Installed once at start-up.
void SetDefaultHandler(Handler h);

// Replaces the handler; returns the previous one. An empty handler restores
// the default one.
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
