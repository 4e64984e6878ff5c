// The dispatch pane's keys, field by field.
#include "dispatch/cruise_day_pane.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "dispatch/cruise_day_models.h"
#include "ui/common/pick_list.h"

namespace {

// True when no modifier but the keypad flag is held, so keypad digits and keypad Enter count as
// plain keys.
bool plainKey(const QKeyEvent* e) { return !(e->modifiers() & ~Qt::KeypadModifier); }
// Accepts both the main Return key and the keypad Enter, so either key confirms a field or a list.
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// A typed character that opens a pick list: anything above the code 96
// (lower-case Latin letters, every Cyrillic letter).
bool opensList(const QKeyEvent* e)
{
    // Shift is let through so that capital Cyrillic letters, whose codes are far above 96, also
    // open a list. Capital Latin letters (65–90) and digits (48–57) never do. For example, 'a'
    // (97) opens the list, 'A' (65) does not, and Shift+'Б' does.
    if (!plainKey(e) && e->modifiers() != Qt::ShiftModifier)
        return false;
    const QString t = e->text();
    // A single printable character is needed: a control character above 96, such as 127, fails
    // isPrint and so does not open a list.
    return t.size() == 1 && t.at(0).unicode() > 96 && t.at(0).isPrint();
}

} // namespace

bool TCruiseDispatchPane::keyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    // The keypad flag is dropped so that Ctrl with a keypad key still matches Ctrl alone below.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;

    // The copy buffer, anywhere in the pane.
    if (mods == Qt::ControlModifier && !isLog()) {
        // With Ctrl held, only F2–F4 are taken. Any other Ctrl key returns false and goes to the
        // widget. In the log, Ctrl keys skip this switch and are refused by the plain-key test
        // below.
        switch (key) {
        case Qt::Key_F2: CopyToBuffer(); return true;
        case Qt::Key_F3: LoadFromBuffer(); return true;
        case Qt::Key_F4: ViewBuffer(); return true;
        default: return false;
        }
    }
    // Typing a letter opens the model or carrier list (not in the log).
    const bool typed = !isLog() && opensList(e);
    // From here on, only plain keys are handled, plus Shift with a list-opening letter; any other
    // modified key goes back to the widget.
    if (!plainKey(e) && !typed)
        return false;

    // F9 and F10 are tested before the target, so they act from every field, list and button
    // alike. F10 closes the screen only in the log; everywhere else both keys go to the day list.
    if (key == Qt::Key_F9 || key == Qt::Key_F10) {
        if (key == Qt::Key_F10 && isLog())
            host_.CloseScreen();
        else
            host_.ShowDayList();
        return true;
    }
    // Swallowing Esc here stops the list branches below from closing the list, so in the log Esc
    // does nothing at all inside a list.
    if (isLog() && key == Qt::Key_Escape
        && (target == EdFindMark_Bus || target == DBGMark_Bus || target == EdFindCarrier || target == DBGCarrier))
        return true;   // the log's lists have no Esc

    // Pick lists.
    if (target == EdFindMark_Bus || target == DBGMark_Bus) {
        if (key == Qt::Key_Escape) {
            closeList(GbMark_Bus);
            return true;
        }
        // F5 filters by fragment (true). The typing in keyRelease filters with false. Focus goes
        // to the grid and the first row is selected; with no matches, focus moves but nothing is
        // selected.
        if (target == EdFindMark_Bus && key == Qt::Key_F5) {
            FilterBusModels(EdFindMark_Bus->text(), true);
            DBGMark_Bus->setFocus(Qt::OtherFocusReason);
            if (models_->rowCount() > 0)
                DBGMark_Bus->selectRow(0);
            return true;
        }
        if (isEnter(e)) {
            if (target == EdFindMark_Bus) {
                DBGMark_Bus->setFocus(Qt::OtherFocusReason);
                // The first row is selected only when the grid has no current row, so a row the
                // user already moved to stays current.
                if (models_->rowCount() > 0 && !DBGMark_Bus->currentIndex().isValid())
                    DBGMark_Bus->selectRow(0);
            } else {
                ChooseModel();
            }
            return true;
        }
        return false;
    }
    if (target == EdFindCarrier || target == DBGCarrier) {
        if (key == Qt::Key_Escape) {
            closeList(GbCarrier);
            return true;
        }
        // F6 opens the carriers' book from either the search field or the grid.
        if (key == Qt::Key_F6) {
            ChooseCarrierFromBook();
            return true;
        }
        if (target == EdFindCarrier && key == Qt::Key_F5) {
            FilterCarriers(EdFindCarrier->text(), true);
            DBGCarrier->setFocus(Qt::OtherFocusReason);
            if (carriers_->rowCount() > 0)
                DBGCarrier->selectRow(0);
            return true;
        }
        if (isEnter(e)) {
            if (target == EdFindCarrier) {
                DBGCarrier->setFocus(Qt::OtherFocusReason);
                if (carriers_->rowCount() > 0 && !DBGCarrier->currentIndex().isValid())
                    DBGCarrier->selectRow(0);
            } else {
                ChooseCarrier();
            }
            return true;
        }
        return false;
    }
    if (target == EdBas || target == DBGBas) {
        if (key == Qt::Key_Escape) {
            closeList(GbBas);
            return true;
        }
        // F3 clears the digits and shows every route bus again, keeping the by-carrier choice the
        // list was opened with.
        if (key == Qt::Key_F3) {
            EdBas->clear();
            FilterRouteBuses(basByCarrier_, QString());
            return true;
        }
        if (isEnter(e)) {
            if (target == EdBas) {
                // Empty digits keep the current filter: Enter then only moves into the grid.
                if (!EdBas->text().trimmed().isEmpty())
                    FilterRouteBuses(basByCarrier_, EdBas->text());
                DBGBas->setFocus(Qt::OtherFocusReason);
            } else {
                ChooseRouteBus();
            }
            return true;
        }
        return false;
    }
    // A target that is not a QLineEdit casts to null, which is never in EdReasons, so indexOf
    // gives -1 and this branch is skipped.
    if (const int reason = EdReasons.indexOf(qobject_cast<QLineEdit*>(target)); reason >= 0) {
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up on the first line or Down on the last one moves nowhere, but the key is still
            // consumed.
            const int next = reason + (key == Qt::Key_Up ? -1 : 1);
            if (next >= 0 && next < EdReasons.size())
                EdReasons[next]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (isEnter(e)) {
            PickReason(reason);
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeList(GbReason);
            return true;
        }
        // Every other key is swallowed, so typing never reaches the read-only reason lines.
        return true;   // the lines are not typed into
    }
    if (target == EdRoll) {
        if (isEnter(e)) {
            ConfirmReturnToSale();
            return true;
        }
        return false;
    }
    if (target == BtRetYes || target == BtRetNo) {
        // Left and Right toggle focus between the two buttons. Other keys, such as Space, go to
        // the button itself, so it can emit clicked.
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            (target == BtRetYes ? BtRetNo : BtRetYes)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Escape) {
            host_.ShowDayList();
            return true;
        }
        return false;
    }

    // The fields.
    if (key == Qt::Key_Escape) {
        // Esc on any field, and on any target not matched above, leaves for the day list.
        host_.ShowDayList();
        return true;
    }
    if (target == EdMark_Bus) {
        // The model field is read-only: Enter only moves on to the seats, and a model changes only
        // through its list.
        if (isEnter(e)) {
            DBESeat->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Delete) {
            StartFailure();
            return true;
        }
        if (key == Qt::Key_F2) {
            openModelList(QString());
            return true;
        }
        if (typed) {
            openModelList(e->text());
            return true;
        }
        return false;
    }
    if (target == DBESeat) {
        if (isEnter(e)) {
            // When the count is refused, focus stays in the seats and nothing is written.
            // Otherwise the value goes into the sheet and is saved before focus moves to the
            // carrier. The save result is not checked, so focus moves even after a failed save.
            if (!seatsAcceptable())
                return true;
            applyField(DBESeat);
            save();
            EdCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F8) {
            EdMark_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // F11 reaches the extra seats only in the schedule; the log hides that field.
        if (key == Qt::Key_F11 && !isLog()) {
            DBEDop_Seat->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdCarrier) {
        if (isEnter(e)) {
            // While a reason picked by PickReason is pending, Enter on the carrier confirms the
            // failure instead of moving on to the plate.
            if (!pendingCode_.isEmpty())
                ConfirmFailure();
            else
                DBENomer_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        switch (key) {
        case Qt::Key_F2: openCarrierList(QString()); return true;
        // In the log, F3 is consumed without opening the route-bus list.
        case Qt::Key_F3:
            if (!isLog())
                openRouteBuses(BasOrigin::Carrier);
            return true;
        // F7 acts here on press (fromCarrier = true). On the waybill field it acts on release,
        // through keyRelease.
        case Qt::Key_F7: RegisterBus(true); return true;
        case Qt::Key_F8: EdMark_Bus->setFocus(Qt::OtherFocusReason); return true;
        default: break;
        }
        if (typed) {
            openCarrierList(e->text());
            return true;
        }
        return false;
    }
    if (target == DBENomer_Bus) {
        if (isEnter(e)) {
            // The log only moves on to the driver. The schedule looks the plate up, and its bool
            // result is not used here.
            if (isLog())
                DBEFio_Driver->setFocus(Qt::OtherFocusReason);
            else
                PlateLookup();
            return true;
        }
        if (key == Qt::Key_F2 && isLog())
            return true;
        if (key == Qt::Key_F2) {
            // The plate typed so far is written and saved first, so the route-bus list opens on a
            // stored value.
            applyField(DBENomer_Bus);
            save();
            openRouteBuses(BasOrigin::Plate);
            return true;
        }
        if (key == Qt::Key_F8) {
            EdCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBEFio_Driver) {
        if (isEnter(e)) {
            DBEBul->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F8) {
            DBENomer_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBEBul) {
        // The press is swallowed so the field takes no F7. In the schedule, the matching release
        // then registers the bus; in the log, the release does nothing.
        if (key == Qt::Key_F7)
            return true;   // acts on release
        if (key == Qt::Key_F8) {
            DBEFio_Driver->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (isEnter(e)) {
            // Enter on the waybill writes and saves it but leaves focus where it is.
            applyField(DBEBul);
            save();
            return true;
        }
        return false;
    }
    if (target == DBEDop_Seat) {
        if (isEnter(e)) {
            ConfirmExtraSeats();
            return true;
        }
        return false;
    }
    return false;
}

bool TCruiseDispatchPane::keyRelease(QWidget* target, QKeyEvent* e)
{
    // Auto-repeat releases are skipped, so holding F7 registers the bus only once, on the real
    // release.
    if (e->isAutoRepeat())
        return false;
    // The same plain-key test as on press, so Ctrl+F7 or Shift+F7 released on the waybill does
    // nothing here.
    if (target == DBEBul && e->key() == Qt::Key_F7 && plainKey(e) && !isLog()) {
        RegisterBus(false);
        return true;
    }
    // The name lists follow the search text as it is typed.
    if (target == EdFindMark_Bus && !e->text().isEmpty()) {
        // Handling the release means the field already holds the new character. Keys without text,
        // such as arrows and F-keys, do not refilter the list.
        FilterBusModels(EdFindMark_Bus->text(), false);
        return true;
    }
    if (target == EdFindCarrier && !e->text().isEmpty()) {
        FilterCarriers(EdFindCarrier->text(), false);
        return true;
    }
    return false;
}
