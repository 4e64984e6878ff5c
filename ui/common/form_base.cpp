/*
 * Shared keyboard and focus behaviour for every form. Each widget under the form gets this form as
 * its event filter, through childEvent for direct children, ChildAdded for deeper ones and a sweep
 * in showEvent. The filter tracks the one input that holds the focus in current_: enter() and
 * leave() repaint its highlight, set the hint and call the screen's inputEntered/inputLeft hooks.
 * Key presses from the focused widget, or from the bare form, go through handleKeyPress, which
 * asks the screen first and then applies close keys, Esc and the Enter order.
 */
#include "ui/common/form_base.h"

#include "ui/common/entry_fields.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Names of the dynamic properties that setChoiceLine and setHighlight write onto a widget and the
// helpers below read back.
const char* const kChoiceLine = "choiceLine";
const char* const kHighlight = "focusHighlight";

bool isChoiceLine(const QWidget* w) { return w->property(kChoiceLine).toBool(); }

// Every editor kind we highlight publishes a readOnly property.
bool isReadOnly(const QWidget* w) { return w->property("readOnly").toBool(); }

// The check-box test comes first, so a read-only check box still rests in the button face rather
// than the grey.
QColor restColor(const QWidget* w)
{
    if (qobject_cast<const QCheckBox*>(w))
        return TFmBase::checkBoxColor();
    if (isReadOnly(w) || isChoiceLine(w))
        return TFmBase::readOnlyColor();
    return TFmBase::windowColor();
}

// The status tip wins over the tool tip; with neither, the hint is empty and the bar is cleared.
QString hintOf(const QWidget* w)
{
    if (!w->statusTip().isEmpty())
        return w->statusTip();
    return w->toolTip();
}

// isVisibleTo(form) rather than isVisible() lets this judge widgets while the form itself is still
// being shown.
bool usable(const QWidget* w, const QWidget* form)
{
    return w && w->isEnabled() && w->isVisibleTo(form) && w->focusPolicy() != Qt::NoFocus;
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// An explicit property wins in both directions, so setHighlight(w, false) takes even a line edit
// out of the highlight.
bool TakesHighlight(const QWidget* w)
{
    const QVariant forced = w->property(kHighlight);
    if (forced.isValid())
        return forced.toBool();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QCheckBox*>(w);
}

// Check boxes show their colour through the Window role, which needs autoFillBackground; other
// inputs use Base, and a combo box that cannot be typed into also needs Button, the role its face
// is drawn with.
void PaintHighlight(QWidget* w, bool focused)
{
    const QColor c = focused ? (isChoiceLine(w) ? TFmBase::choiceFocusColor() : TFmBase::focusColor())
                             : restColor(w);
    QPalette p = w->palette();
    if (qobject_cast<QCheckBox*>(w)) {
        p.setColor(QPalette::Window, c);
        w->setAutoFillBackground(true);
    } else {
        p.setColor(QPalette::Base, c);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo && !combo->isEditable())
            p.setColor(QPalette::Button, c);
    }
    w->setPalette(p);
}

TFmBase::TFmBase(QWidget* parent)
    : QDialog(parent)
    , closeKeys_{Qt::Key_F10}
{
    setSizeGripEnabled(false);
}

TFmBase::~TFmBase() = default;

// Stored as QPointer, so an input deleted later turns null and is skipped by handleEnter and
// showEvent; consecutive pairs also become the tab order.
void TFmBase::setEnterOrder(const QList<QWidget*>& inputs)
{
    enterOrder_.clear();
    for (QWidget* w : inputs)
        enterOrder_.append(w);
    for (qsizetype i = 1; i < inputs.size(); ++i)
        QWidget::setTabOrder(inputs[i - 1], inputs[i]);
}

QList<QWidget*> TFmBase::enterOrder() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : enterOrder_)
        out.append(w.data());
    return out;
}

void TFmBase::setCloseKeys(const QList<int>& keys) { closeKeys_ = keys; }

void TFmBase::setCloseKeys(QWidget* w, const QList<int>& keys) { widgetCloseKeys_.insert(w, keys); }

void TFmBase::setStatusBar(QStatusBar* bar) { statusBar_ = bar; }

void TFmBase::setHintLabel(QLabel* label) { hintLabel_ = label; }

void TFmBase::showHint(const QString& text)
{
    hint_ = text;
    if (statusBar_) {
        if (text.isEmpty())
            statusBar_->clearMessage();
        else
            statusBar_->showMessage(text);
    }
    if (hintLabel_)
        hintLabel_->setText(text);
}

void TFmBase::setChoiceLine(QWidget* w, bool on) { w->setProperty(kChoiceLine, on); }

void TFmBase::setHighlight(QWidget* w, bool on) { w->setProperty(kHighlight, on); }

QColor TFmBase::focusColor() { return QApplication::palette().color(QPalette::ToolTipBase); }
QColor TFmBase::choiceFocusColor() { return QColor(Qt::yellow); }
QColor TFmBase::windowColor() { return QApplication::palette().color(QPalette::Base); }
// The light grey of a scroll-bar track: what a field that cannot be typed into looks like.
QColor TFmBase::readOnlyColor() { return QApplication::palette().color(QPalette::Midlight); }
QColor TFmBase::checkBoxColor() { return QApplication::palette().color(QPalette::Button); }

// Reads back the same role PaintHighlight writes for this kind of widget.
QColor TFmBase::shownColor(const QWidget* w)
{
    return w->palette().color(qobject_cast<const QCheckBox*>(w) ? QPalette::Window : QPalette::Base);
}

bool TFmBase::formKeyPress(QWidget*, QKeyEvent*) { return false; }
bool TFmBase::formKeyRelease(QWidget*, QKeyEvent*) { return false; }
void TFmBase::confirm() { accept(); }
void TFmBase::cancel() { reject(); }
void TFmBase::closeByKey() { reject(); }
void TFmBase::inputEntered(QWidget*) {}
void TFmBase::inputLeft(QWidget*) {}

void TFmBase::watch(QWidget* w)
{
    w->installEventFilter(this);
    for (QObject* child : w->children()) {
        if (child->isWidgetType())
            watch(static_cast<QWidget*>(child));
    }
}

// Only direct children of the dialog arrive here; grandchildren added later are caught by the
// ChildAdded case in eventFilter.
void TFmBase::childEvent(QChildEvent* e)
{
    if (e->added() && e->child()->isWidgetType())
        watch(static_cast<QWidget*>(e->child()));
    QDialog::childEvent(e);
}

// Every highlightable widget except the current input is repainted in its resting colour, so
// inputs created before showing start out right. The focus goes to the first usable input of the
// Enter order only when nothing has the focus yet.
void TFmBase::showEvent(QShowEvent* e)
{
    for (QWidget* w : findChildren<QWidget*>()) {
        watch(w);
        if (w != current_ && TakesHighlight(w))
            PaintHighlight(w, false);
    }
    if (!focusWidget()) {
        for (const QPointer<QWidget>& w : enterOrder_) {
            if (usable(w, this)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    QDialog::showEvent(e);
}

// Climbs while the parent is a spin box, a combo box or uses the widget as its focus proxy, so a
// spin box's inner line maps to the spin box. It stops at the form.
QWidget* TFmBase::inputOf(QWidget* w) const
{
    // A focus proxy or an editor's inner line stands for the widget around it.
    QWidget* input = w;
    while (QWidget* p = input->parentWidget()) {
        if (p == this)
            break;
        if (p->focusProxy() == input || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))
            input = p;
        else
            break;
    }
    return input;
}

// The highlight and hint change before the screen's hook runs, so inputEntered sees the new state.
void TFmBase::enter(QWidget* input)
{
    current_ = input;
    if (TakesHighlight(input))
        PaintHighlight(input, true);
    showHint(hintOf(input));
    inputEntered(input);
}

void TFmBase::leave(QWidget* input)
{
    current_ = nullptr;
    if (TakesHighlight(input))
        PaintHighlight(input, false);
    showHint(QString());
    inputLeft(input);
}

bool TFmBase::eventFilter(QObject* watched, QEvent* e)
{
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget*>(child));
        break;
    }
    case QEvent::FocusIn:
        // Widgets in another window, such as a combo box's popup list, do not change the current
        // input.
        if (w->window() == this) {
            QWidget* input = inputOf(w);
            if (input != current_) {
                if (current_) {
                    leave(current_);
                    // Leaving may have sent the focus elsewhere.
                    if (focusWidget() && inputOf(focusWidget()) != input)
                        break;
                }
                enter(input);
            }
        }
        break;
    case QEvent::FocusOut: {
        // Losing the focus to another window or a popup keeps the input current, so its highlight
        // and hint stay while a message box is up.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (current_ && inputOf(w) == current_)
            leave(current_);
        break;
    }
    case QEvent::KeyPress:
        // Keys reach the focused widget first; what it leaves unhandled climbs
        // to its parents, which must not act on it a second time.
        if (w == focusWidget())
            return handleKeyPress(w, static_cast<QKeyEvent*>(e));
        break;
    case QEvent::KeyRelease:
        if (w == focusWidget())
            return formKeyRelease(w, static_cast<QKeyEvent*>(e));
        break;
    default:
        break;
    }
    return false;
}

void TFmBase::keyPressEvent(QKeyEvent* e)
{
    // Reaches here either from a focused child that let the key pass (already
    // judged) or, with no focused child, straight from the window.
    if (!focusWidget() && handleKeyPress(this, e))
        e->accept();
    else
        e->ignore();
}

void TFmBase::keyReleaseEvent(QKeyEvent* e)
{
    if (!focusWidget() && formKeyRelease(this, e))
        e->accept();
    else
        e->ignore();
}

// The nearest widget, from the target up to the form, with keys of its own wins; with none, the
// form-wide set applies. An empty list found this way means no close key there.
QList<int> TFmBase::closeKeysFor(QWidget* target) const
{
    for (QWidget* w = target; w && w != this; w = w->parentWidget()) {
        auto it = widgetCloseKeys_.constFind(w);
        if (it != widgetCloseKeys_.constEnd())
            return *it;
    }
    return closeKeys_;
}

// The order is fixed: a failed field check, then the screen's formKeyPress, which sees keys with
// modifiers too, then close keys, Esc and Enter. Any modifier other than the keypad one ends the
// search unhandled, so Shift+F10 does not close but keypad Enter still counts.
bool TFmBase::handleKeyPress(QWidget* target, QKeyEvent* e)
{
    // An impossible time or date never leaves its field.
    if (auto* field = qobject_cast<TEntryField*>(target);
        field && (isEnterKey(e->key()) || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        && !field->check())
        return true;
    if (formKeyPress(target, e))
        return true;
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = e->key();
    if (closeKeysFor(target).contains(key)) {
        closeByKey();
        return true;
    }
    if (key == Qt::Key_Escape && escCancels_) {
        cancel();
        return true;
    }
    if (isEnterKey(key))
        return handleEnter(target);
    return false;
}

// A button is clicked when enabled and the key is consumed either way. Otherwise the target, or an
// input containing it, is located in the Enter order. Not found returns false so the key goes on
// unhandled. Found, the next usable input gets the focus; past the last usable one, confirm()
// runs. For order {A, B(disabled), C}, Enter in A focuses C, and Enter in C confirms.
bool TFmBase::handleEnter(QWidget* target)
{
    if (qobject_cast<QPushButton*>(target) || qobject_cast<QToolButton*>(target)) {
        auto* button = static_cast<QAbstractButton*>(target);
        if (button->isEnabled())
            button->click();
        return true;
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < enterOrder_.size(); ++i) {
        QWidget* w = enterOrder_[i];
        if (w && (w == target || w->isAncestorOf(target))) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    for (qsizetype i = at + 1; i < enterOrder_.size(); ++i) {
        if (usable(enterOrder_[i], this)) {
            enterOrder_[i]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    confirm();
    return true;
}

// Clearing the default flag of every other button in the window keeps Enter pointing at this one
// only.
void TFmBase::focusAsDefault(QPushButton* button)
{
    QWidget* window = button->window();
    for (QPushButton* other : window->findChildren<QPushButton*>())
        if (other != button)
            other->setDefault(false);
    button->setAutoDefault(true);
    button->setDefault(true);
    // Qt draws the focus frame only once the keyboard moved the focus.
    window->setAttribute(Qt::WA_KeyboardFocusChange, true);
    button->setFocus(Qt::TabFocusReason);
}
