#pragma once

#include <QString>

#include "ui/common/form_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlDatabase;
class QTableView;
class TDmSt;
class TTableModel;
class TTimeField;

// The current schedule of a remote bus station ("Текущее расписание на
// удаленной автостанции"): today's trips of another station, read from that
// station's own database with the bus, driver, waybill and carrier of each
// trip sheet and, for departed trips, the seats still free.
//
// The remote database is read on the data module's second station
// connection (DbCousin); the home connection, its transactions and the
// settings record never leave the home database. Closing the screen, a
// failed connection or a failed read close the second connection.
class TFmCruiseDayRem : public TFmBase {
    Q_OBJECT
public:
    explicit TFmCruiseDayRem(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmCruiseDayRem() override;

    enum class Filter { None, Before, After };

    // F2: choose a station and load its list. False when nothing changed.
    bool ChooseStation();
    // Points the screen at the station with this address and loads its
    // list; on failure the home database is read again and the message shown.
    bool ConnectTo(const QString& name, const QString& address);
    // "Отбор": the list of the station now chosen (home until one is).
    bool LoadRemoteDayList();
    bool Remote() const { return remote_; }

    TTableModel* List() const { return list_; }

    QPushButton* BtStation = nullptr;
    QLineEdit* EdStation = nullptr;
    QPushButton* BtSelect = nullptr;
    QPushButton* BtClose = nullptr;
    TTimeField* DtTime = nullptr;
    QComboBox* CbFilter = nullptr;
    QTableView* DBGCruise = nullptr;
    QLabel* LHint = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void done(int r) override;

private:
    void build();
    QSqlDatabase db() const;
    bool readDayList();
    void goHome();

    TDmSt& dm_;
    TTableModel* list_ = nullptr;
    bool remote_ = false;
};
