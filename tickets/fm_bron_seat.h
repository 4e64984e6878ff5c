#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>

#include <functional>
#include <memory>

#include "app/seats.h"
#include "ui/common/form_base.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;
class TDateField;
class TDmSt;

// One trip of RET_CRUISE_ST serving the destination on the date.
struct TBronTripRow {
    int Cruise = 0;
    QString Nomer;
    QTime TimeDept;
    QString NMarkBus;
    int Seat = 0;
    int FreeSeat = 0;
    double Price = 0;
    int SelTicket = 0;
    int FreeDopSeat = 0;
    int InSeat = 0;
    int OutSeat = 0;
    double Distance = 0;
    QString NStay;
    int St = 0;
    int InfView = 0;
    double AddKomis = 0;
};

// "Номер", "Вр отправл", "Марка машины", "Вмес-ть", "К-во св мест",
// "Стоим билета", "Предварит": only the trips that sell or run (InfView 1).
class TBronTripModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNomer, ColTimeDept, ColNMarkBus, ColSeat, ColFreeSeat, ColPrice, ColAddKomis, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void setRows(QVector<TBronTripRow> rows);
    void clear() { setRows({}); }
    const QVector<TBronTripRow>& rows() const { return rows_; }

private:
    QVector<TBronTripRow> rows_;
};

// The station list of the destination picker (column "NAME").
class TBronStationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        int Station = 0;
        QString Name;
    };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void setRows(QVector<Row> rows);
    const QVector<Row>& rows() const { return rows_; }

private:
    QVector<Row> rows_;
};

// One reservation of INF_BRON_TICKET.
struct TBronRow {
    int Ticket = 0;
    QDateTime Dat;
    int Seat = 0;
    int CruiseWork = 0;
    QDate DatOut;
    QTime TimeDep;
    QString Nomer;
    QString NRoute;
    QString NToSt;
    QString NDisp;
};

// "Место", "Когда", "Кто бронировал", "Дата отпр", "Время отпр", "Рейс",
// "Маршрут", "До станции".
class TBronListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColSeat, ColDat, ColNDisp, ColDatOut, ColTimeDep, ColNomer, ColNRoute, ColNToSt, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void setRows(QVector<TBronRow> rows);
    const QVector<TBronRow>& rows() const { return rows_; }

private:
    QVector<TBronRow> rows_;
};

// "Бронирование мест": seats of a trip sheet reserved under a numeric code
// with a release rule (operation 1), and the reservations of a code released
// one by one (operation 2). Driven from the keyboard.
class TFmBron_Seat : public TFmBase {
    Q_OBJECT
public:
    explicit TFmBron_Seat(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmBron_Seat() override;

    // The moment expiry of reservations is judged by (tests set it).
    static void SetNow(std::function<QDateTime()> now);
    // The clock of the screen: the one set by SetNow, else the system's.
    static QDateTime Now();

    // --- the steps of the flow (each key calls one) --------------------------
    bool ChooseAction();            // Enter in EdAction
    void FilterStations();          // a key released in EdFStation
    void ChooseStation();           // Enter in the station grid
    void ToggleKind();              // F6 in EdFStation
    void PickDeparture();           // F2 in EdFStation
    void DateEnter();               // Enter in DtSelTicket
    bool LoadTripList();            // the list of the destination and date
    void OpenTripSheet();           // Enter in the trip list
    void BuildSeatSets();
    int ProposeSeat();
    bool CheckSeat();               // Enter in EdPlace
    void ShowSeatMap();             // F2 in EdPlace
    void HideSeatMap();             // F3 in EdPlace
    void KodEnter();                // Enter in EdKodBron
    bool Reserve(int rule);         // Enter on Ed1..Ed5 (rule 0..4)
    void ReleaseCurrent();          // F2 in the reservation grid
    void CloseReservations();       // F4 in the reservation grid
    void ResetToDestination();
    void ResetToOperation();

    int Operation() const { return operation_; }
    int Destination() const { return destination_; }
    int Departure() const { return departure_; }
    int Sheet() const { return sheet_; }
    int Trip() const { return trip_; }
    int LastTicket() const { return lastTicket_; }
    int Kind() const { return kind_; }
    const TSeatSets& Sets() const { return *sets_; }
    const QVector<int>& FreeSeats() const { return free_; }
    TBronTripModel* TripList() const { return trips_; }
    TBronStationModel* StationList() const { return stations_; }
    TBronListModel* BronList() const { return bron_; }
    // The map cell of seat k (1-based): its text.
    QString SeatMapText(int seat) const;
    static int RuleValue(int rule);   // IVID of Ed1..Ed5

    // Components.
    QLabel* LStation = nullptr;
    QLineEdit* EdFStation = nullptr;
    QComboBox* cbStation = nullptr;
    TDateField* DtSelTicket = nullptr;
    QLineEdit* EdAction = nullptr;
    QLabel* LNStay = nullptr;
    QTableView* DBGCruise = nullptr;
    QLineEdit* EdPlace = nullptr;
    QGroupBox* GbSalon = nullptr;
    QTableWidget* SgSalon = nullptr;
    QLineEdit* EdPrev_FIO = nullptr;
    QLineEdit* EdKodBron = nullptr;
    QGroupBox* GbVid = nullptr;
    QLineEdit* Ed[5] = {};
    QLabel* LResult = nullptr;
    QGroupBox* GbStation = nullptr;
    QTableView* DBGStation = nullptr;
    QGroupBox* GbBron = nullptr;
    QLabel* LTicket = nullptr;
    QTableView* DBGBron = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void inputEntered(QWidget* input) override;
    void inputLeft(QWidget* input) override;

private:
    static bool clockSet();  // a clock was set by SetNow
    const TBronTripRow* currentTrip() const;
    bool sheetClosed() const;
    void loadBronList(int code, int sheet);
    void reset(QWidget* focusTo);
    void focusLater(QWidget* w);
    void proposeIntoPlace();
    int typedSeat() const;

    TDmSt& dm_;
    std::unique_ptr<TSeatSets> sets_;
    TBronTripModel* trips_ = nullptr;
    TBronStationModel* stations_ = nullptr;
    TBronListModel* bron_ = nullptr;
    int operation_ = 0;
    int destination_ = 0;
    int departure_ = 0;
    int sheet_ = 0;
    int sheetSeats_ = 0;
    bool sheetTransit_ = false;
    int trip_ = 0;
    TBronTripRow tripRow_;
    int lastTicket_ = 0;
    int kind_ = 0;
    int bronCode_ = 0;
    int bronSheet_ = 0;
    QVector<int> free_;
    bool resetting_ = false;
};
