/*
 * Drives modal dialogs and keyboard input for the screen tests. WhenShown works through zero-delay
 * timers, which fire inside the event loop started by the call that runs the dialog. It waits
 * until a modal dialog is active, then runs the test's actions. On the next pass it fails the test
 * and rejects the dialog if the dialog is still visible. The key helpers send to the form's
 * focused widget, or to the form when nothing has focus.
 */
#include "support/dialog_driver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each try re-arms a zero-delay timer, so triesLeft counts event-loop passes, not time. 10000
// passes without an active dialog fail the test.
void whenShown(std::function<void(QDialog*)> act, int triesLeft)
{
    QTimer::singleShot(0, [act = std::move(act), triesLeft]() mutable {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || QApplication::activeWindow() != dlg) {
            if (triesLeft > 0)
                whenShown(std::move(act), triesLeft - 1);
            else
                ADD_FAILURE() << "no modal dialog became active";
            return;
        }
        // The guard lets the check that follows see a null pointer if the actions close and delete
        // the dialog.
        QPointer<QDialog> guard(dlg);
        act(dlg);
        QTimer::singleShot(0, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "dialog left open: " << guard->objectName().toStdString();
                guard->reject();
            }
        });
    });
}

} // namespace

void WhenShown(std::function<void(QDialog*)> act)
{
    whenShown(std::move(act), 10000);
}

bool ShowActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

QWidget* Focused(QWidget* form)
{
    return form->focusWidget();
}

void Press(QWidget* form, int key, Qt::KeyboardModifiers mods)
{
    QWidget* target = Focused(form) ? Focused(form) : form;
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

void Type(QWidget* form, const QString& text)
{
    for (QChar c : text) {
        QWidget* target = Focused(form) ? Focused(form) : form;
        // Key_unknown with the character as text delivers letters that have no key code, such as
        // Cyrillic. The target is looked up again for each character because focus may move.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
