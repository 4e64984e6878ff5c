#pragma once

#include <QDate>
#include <QString>

#include "ui/common/form_base.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class TDateField;
class TDmSt;
class TTableModel;

// The return trips ("Доехать к нам от станции"): the trips that run on a date
// from a station, or from the group, to this station, and their stops. It
// only reads.
class TFmFromSt : public TFmBase {
    Q_OBJECT
public:
    explicit TFmFromSt(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmFromSt() override;

    // What the keys do; tests call them directly too.
    void LoadReturnTrips();                        // Enter in the date
    void OpenStops();                              // Enter in the trips grid
    void ToggleMode();                             // F6 in the station field
    void PickDeparture(const QString& initial);    // F2 or a Cyrillic letter in the station field

    TTableModel* Trips() const { return trips_; }
    TTableModel* Stops() const { return stops_; }
    int DepartureKey() const { return departure_; }
    bool GroupMode() const;

    QComboBox* CbMode = nullptr;
    QLineEdit* EdSt = nullptr;
    QLabel* LF6 = nullptr;
    TDateField* DtDate = nullptr;
    QTableView* DBGFrom_St = nullptr;
    QGroupBox* GbCruise_Time = nullptr;
    QTableView* DBGCruise_Time = nullptr;
    QLabel* LHint = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void inputEntered(QWidget* input) override;
    void confirm() override {}
    void cancel() override {}

private:
    void build();

    TDmSt& dm_;
    TTableModel* trips_ = nullptr;
    TTableModel* stops_ = nullptr;
    int departure_ = 0;
};
