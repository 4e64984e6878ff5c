#pragma once

#include "ui/common/form_base.h"

class QComboBox;
class QLineEdit;
class QTableView;
class TDmSt;
class TTableModel;

// "Информация о пересадках пассажиров": the moves out of one trip sheet.
// Read-only.
class TFmAllTrans : public TFmBase {
    Q_OBJECT
public:
    TFmAllTrans(TDmSt& dm, int sheet, QWidget* parent = nullptr);
    static void Run(TDmSt& dm, int sheet, QWidget* parent);

    void Load();
    TTableModel* List() const { return list_; }

    QComboBox* CbKind = nullptr;
    QLineEdit* EdSheet = nullptr;
    QLineEdit* EdCheck = nullptr;
    QTableView* DBGTrans = nullptr;

private:
    TDmSt& dm_;
    int sheet_ = 0;
    TTableModel* list_ = nullptr;
};

// "Информация по ведомости": a trip sheet's sold seats by destination and
// by seat, with the seats taken by moved passengers. Read-only.
class TFmInfCruise_Work : public TFmBase {
    Q_OBJECT
public:
    TFmInfCruise_Work(TDmSt& dm, int sheet, const QString& title, QWidget* parent = nullptr);
    static void Run(TDmSt& dm, int sheet, const QString& title, QWidget* parent);

    void Load();
    TTableModel* Stations() const { return stations_; }
    TTableModel* Seats() const { return seats_; }

    QLineEdit* EdTitle = nullptr;
    QTableView* DBGStation = nullptr;
    QTableView* DBGSeat = nullptr;

private:
    TDmSt& dm_;
    int sheet_ = 0;
    TTableModel* stations_ = nullptr;
    TTableModel* seats_ = nullptr;
};
