#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "ui/common/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class TDateField;
class TDmSt;
class TTableModel;
class TTimeField;

// The trip list ("Список рейсов"): the whole timetable with its periodicity,
// the trips from this station to a destination (a station or the group) on a
// date, and the stops of a trip with fares and distances from a boarding
// station. It only reads.
class TFmCruise_Cashier : public TFmBase {
    Q_OBJECT
public:
    explicit TFmCruise_Cashier(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmCruise_Cashier() override;

    // The search-field choices.
    enum class Field { Route, Carrier, Number };

    // What the keys do; tests call them directly too.
    void LoadTripList();                           // Enter in the search text, the cancelled toggle
    bool LoadDestinationTrips(bool allTrips);      // Enter / F2 in the search date
    void OpenStops(bool fromSearch);               // Enter in either list
    void TakeBoardingStop();                       // F8 in the stop pane
    void GoForwardToTime(const QTime& t);          // F3 in the trip list (after the time dialog)
    void ToggleDestinationMode();                  // F6 in the destination field
    void PickDestination(const QString& initial);  // F2 or a Cyrillic letter in the destination field
    void ClearDestination();                       // Esc in the destination field
    void ShowTripList();                           // F9 in the search list and the stop pane
    // The documents, previewed (F2 in each list and pane, "Печать").
    bool PrintTripList();
    bool PrintSearch();
    bool PrintStops();

    TTableModel* Trips() const { return trips_; }
    TTableModel* Found() const { return found_; }
    TTableModel* Stops() const { return stops_; }
    int DestinationKey() const { return destination_; }
    bool GroupMode() const;
    int BoardingStation() const { return boarding_; }
    int BoardingOrder() const { return boardingOrder_; }
    int OpenedTrip() const { return openedTrip_; }
    // The date the stop pane was opened for.
    QDate StopsDate() const { return stopsDate_; }

    // Components.
    QComboBox* CbField = nullptr;
    QLineEdit* EdSearch = nullptr;
    QCheckBox* ChCancel = nullptr;
    QComboBox* CbMode = nullptr;
    QLineEdit* EdSt = nullptr;
    TDateField* DtDate = nullptr;
    QCheckBox* ChTime = nullptr;
    TTimeField* DtFrom = nullptr;
    TTimeField* DtTo = nullptr;
    QPushButton* BtAll = nullptr;
    QPushButton* BtPrint = nullptr;
    QWidget* PnCruise = nullptr;
    QTableView* DBGCruise = nullptr;
    QLineEdit* EdPeriod = nullptr;
    QListWidget* LbDates = nullptr;
    QGroupBox* GbSearch = nullptr;
    QLabel* DBTextCruise = nullptr;
    QLabel* DBTextStay = nullptr;
    QTableView* DBGCruise_St = nullptr;
    QGroupBox* GbCruise_Time = nullptr;
    QLabel* LTrip = nullptr;
    QLabel* LStation = nullptr;
    QTableView* DBGCruise_Time = nullptr;
    QLabel* LHint = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void inputEntered(QWidget* input) override;
    void confirm() override {}
    void cancel() override {}

private:
    void build();
    void loadStops();
    void updatePeriodBox();
    void updateSearchLabels();
    void focusField();
    void focusDate();
    void exportSearch();

    TDmSt& dm_;
    TTableModel* trips_ = nullptr;
    TTableModel* found_ = nullptr;
    TTableModel* stops_ = nullptr;
    int destination_ = 0;
    int boarding_ = 0;
    QString boardingName_;
    int boardingOrder_ = 0;
    int openedTrip_ = 0;
    QString openedNomer_;
    QString openedRoute_;
    QString openedKind_;
    int tariffFlag_ = 0;
    QDate stopsDate_;
    bool stopsFromSearch_ = false;
};
