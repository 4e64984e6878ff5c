#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QPushButton;
class QStatusBar;

// The base of every screen and dialog: the keyboard rules and the focus
// highlight that all forms share, defined once.
//
// Keys, for a key press in the form (the focused widget, or the form itself):
//   1. formKeyPress() of the screen gets the first word;
//   2. a close key (F10 unless set otherwise; per widget if set) calls closeByKey();
//   3. Esc calls cancel() (unless switched off);
//   4. Enter in an input of the Enter order moves the focus to the next enabled
//      input of that order, and in the last one calls confirm(); Enter on a
//      button presses it.
// Key releases go to formKeyRelease() only.
//
// Focus highlight, for inputs (line edits, spin and date/time editors, combo
// boxes, text editors, check boxes, and anything marked with setHighlight):
//   focused:   the palette's info background (ToolTipBase); a choice line yellow;
//   unfocused: the window colour (the palette's Base), read-only inputs and
//              choice lines the scroll-bar grey (the palette's Midlight), check
//              boxes the button face (Button).
// Any widget that takes the focus puts its hint (statusTip, else toolTip) into
// the form's status bar or hint label; leaving it empties them. Switching to
// another window (a message box, a popup) is not leaving.
class TFmBase : public QDialog {
    Q_OBJECT

public:
    explicit TFmBase(QWidget* parent = nullptr);
    ~TFmBase() override;

    // The order Enter walks; also set as the tab order. The first enabled one
    // gets the focus when the form is shown, unless the form chose otherwise.
    void setEnterOrder(const QList<QWidget*>& inputs);
    QList<QWidget*> enterOrder() const;

    // Keys (Qt::Key values, no modifiers) that close the form. The form-wide set
    // is {F10} unless set; an empty list switches closing by key off. The
    // second form sets the keys that apply while `w` (or a part of it) has the
    // focus, in place of the form-wide set.
    void setCloseKeys(const QList<int>& keys);
    void setCloseKeys(QWidget* w, const QList<int>& keys);
    void setEscCancels(bool on) { escCancels_ = on; }

    // Where hints go. Either or both; neither is fine too.
    void setStatusBar(QStatusBar* bar);
    void setHintLabel(QLabel* label);
    void showHint(const QString& text);
    QString currentHint() const { return hint_; }

    // A read-only line that shows a value chosen from a list: yellow while focused.
    static void setChoiceLine(QWidget* w, bool on = true);
    // Gives `button` the focus as the button Enter presses, shown as such from
    // the first paint: the default-button look and the focus frame, without
    // waiting for an arrow key. The other buttons of its window lose the look.
    static void focusAsDefault(QPushButton* button);
    // Switches the colour highlight on (for kinds not highlighted by default)
    // or off (for a screen that departs from it) for one widget.
    static void setHighlight(QWidget* w, bool on);

    // The colours, for screens that paint something alike and for tests.
    static QColor focusColor();
    static QColor choiceFocusColor();
    static QColor windowColor();
    static QColor readOnlyColor();
    static QColor checkBoxColor();
    // The colour that shows the highlight state of `w`.
    static QColor shownColor(const QWidget* w);

protected:
    // Screen-specific keys; return true when the key was handled. `target` is the
    // focused widget, or the form itself.
    virtual bool formKeyPress(QWidget* target, QKeyEvent* e);
    virtual bool formKeyRelease(QWidget* target, QKeyEvent* e);
    virtual void confirm();     // Enter at the end of the Enter order: accept()
    virtual void cancel();      // Esc: reject()
    virtual void closeByKey();  // a close key: reject()
    // Called after the highlight changed; `input` is the widget that took or left
    // the focus (any focusable widget, not only highlighted ones).
    virtual void inputEntered(QWidget* input);
    virtual void inputLeft(QWidget* input);

    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    void watch(QWidget* w);
    bool handleKeyPress(QWidget* target, QKeyEvent* e);
    bool handleEnter(QWidget* target);
    QList<int> closeKeysFor(QWidget* target) const;
    QWidget* inputOf(QWidget* w) const;
    void enter(QWidget* input);
    void leave(QWidget* input);

    QList<QPointer<QWidget>> enterOrder_;
    QList<int> closeKeys_;
    QHash<QWidget*, QList<int>> widgetCloseKeys_;
    bool escCancels_ = true;
    QPointer<QStatusBar> statusBar_;
    QPointer<QLabel> hintLabel_;
    QString hint_;
    QPointer<QWidget> current_;
};

// Paints `w` in its resting colour (unfocused) or its focus colour.
void PaintHighlight(QWidget* w, bool focused);
// True for the kinds of widget that take the colour highlight.
bool TakesHighlight(const QWidget* w);
