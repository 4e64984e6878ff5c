#pragma once

#include <QDate>
#include <QString>

#include "dispatch/cruise_day_db.h"
#include "dispatch/cruise_day_pane.h"
#include "ui/common/form_base.h"

class QLabel;
class QLineEdit;
class TDateField;
class TDmSt;

// The dispatcher's log ("Диспетчерский журнал"): the bus data of one trip
// sheet, chosen by trip number and a date of today or later, recorded in the
// dispatch pane of the current schedule in its reduced form. The sheet is
// created when the trip runs on that date and has none yet.
class TFmDispMagazin : public TFmBase, private TCruiseDayHost {
    Q_OBJECT
public:
    explicit TFmDispMagazin(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmDispMagazin() override;

    // What the keys do.
    bool OpenSheet();          // Enter on the date picker
    void BackToNumber();       // F9
    void ToggleBlock();        // F3
    void PickTripNumber();     // F2 on the trip number

    QDate ChosenDate() const override;
    TTripSheet& Sheet() override { return sheet_; }
    TCruiseDispatchPane* Pane() const { return pane_; }
    int Trip() const { return trip_; }

    // Components.
    QLineEdit* EdNomer = nullptr;
    TDateField* DtDate = nullptr;
    QLabel* LRoute = nullptr;
    QLabel* LMark_Bus = nullptr;
    QLabel* LSeat = nullptr;
    QLineEdit* DBEStatus = nullptr;
    QLabel* LBlock = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void inputEntered(QWidget* input) override;
    void inputLeft(QWidget* input) override;
    void confirm() override {}
    void cancel() override {}

private:
    // The trip of the typed number; 0 (after saying why) when there is none
    // or the number does not tell one trip.
    int findTrip(const QString& number);
    void showStatus();

    // TCruiseDayHost
    bool SaveSheet() override;
    void WriteLog(const QString& text) override;
    void EditTripRow(int, const std::function<void(TDayRow&)>&) override {}
    void ShowDayList() override { BackToNumber(); }
    void ReloadAndLocate(int) override {}
    void CloseScreen() override;
    void FailureConfirmed(int trip) override;

    TDmSt& dm_;
    TTripSheet sheet_;
    TCruiseDispatchPane* pane_ = nullptr;
    int trip_ = 0;
    int pickedTrip_ = 0;        // the trip chosen with F2, while its number stays in the field
    QString pickedNomer_;
};
