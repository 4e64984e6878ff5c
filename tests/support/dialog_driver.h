#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Driving modal dialogs from a test: schedule the actions, then make the call
// that runs the dialog. The actions run once the dialog is shown and active;
// a dialog still open after them fails the test and is closed.
void WhenShown(std::function<void(QDialog*)> act);

// Shows a form without a modal loop and waits until it is the active window.
bool ShowActive(QWidget* form);

// Keys go to the form's focused widget (or the form itself), as a user's would.
void Press(QWidget* form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Types text character by character, Cyrillic included.
void Type(QWidget* form, const QString& text);

// The widget that has the focus inside `form`.
QWidget* Focused(QWidget* form);
