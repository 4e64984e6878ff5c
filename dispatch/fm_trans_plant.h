#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <vector>

#include "db/data_table.h"
#include "ui/common/form_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QGroupBox;
class TDateField;
class TDmSt;
class TTableModel;

// How the transfer windows are shown: modally by default; tests replace it
// to drive a window without a modal loop. Hands back the previous runner.
using TModalRunner = std::function<void(QDialog&)>;
TModalRunner SetTransferRunner(TModalRunner runner);
void RunTransferWindow(QDialog& dlg);

// Passenger transfer ("Пересадка"): sold tickets of a trip sheet (the
// source) move to another sheet (the target), one by one, all of a
// destination or the marked ones, and moves are undone. Each move and each
// undo is a transaction of its own (dispatch/transplant_db.h).
class TFmTransPlant : public TFmBase {
    Q_OBJECT
public:
    TFmTransPlant(TDmSt& dm, const QString& number, const QDate& date, QWidget* parent = nullptr);
    ~TFmTransPlant() override;

    // Opens the window for a trip number and date and runs it.
    static void Run(TDmSt& dm, const QString& number, const QDate& date, QWidget* parent);

    // Enter in the trip number: the source sheets of the number and date.
    void LoadSources();
    void SelectSource(int row);
    void SelectDestination(int row);
    // Enter in the target trip number.
    void LoadTargets();
    void SelectTarget(int row);
    // F2 / F3 (seat typed; 0: the first free) on the ticket grid.
    void MoveCurrent(int seat = 0);
    void StartTypedSeat();     // F3
    void MoveToTypedSeat();    // Enter in the seat field
    void MoveAll();            // F4
    void MoveMarked();         // F7
    void ToggleMark();         // F6
    void UndoCurrent();        // F2 on the moves
    void UndoAll();            // F4 on the moves
    void ShowSeats();          // "Просмотр"
    void Search();             // F5 on the destinations
    void ChooseSearchRow();    // Enter on the search list

    int Source() const { return source_; }
    int Target() const { return target_; }
    const std::vector<int>& Marked() const { return marked_; }
    TTableModel* Sources() const { return sources_; }
    TTableModel* Destinations() const { return dests_; }
    TTableModel* Tickets() const { return tickets_; }
    TTableModel* Moves() const { return moves_; }
    TTableModel* Targets() const { return targets_; }
    TTableModel* TargetTickets() const { return targetTickets_; }
    TTableModel* Found() const { return found_; }
    // Free_Seat of the current target row.
    int TargetFree() const;

    // Components.
    TDateField* DtDate = nullptr;
    QLineEdit* EdNomer = nullptr;
    QPushButton* BtExit = nullptr;
    QTableView* DBGSource = nullptr;
    QTableView* DBGDest = nullptr;
    QTableView* DBGTicket = nullptr;
    QCheckBox* ChTrans = nullptr;
    QTableView* DBGTrans = nullptr;
    QTabWidget* PcPages = nullptr;
    TDateField* DtTarget = nullptr;
    QLineEdit* EdTarget = nullptr;
    QTableView* DBGTarget = nullptr;
    QCheckBox* ChSold = nullptr;
    QTableView* DBGTargetTicket = nullptr;
    QComboBox* CbView = nullptr;
    QPushButton* BtView = nullptr;
    QLineEdit* EdSeat = nullptr;
    QLabel* LbSoldCount = nullptr;
    QLabel* LbSoldList = nullptr;
    QLabel* LbFreeCount = nullptr;
    QLabel* LbFreeList = nullptr;
    QGroupBox* GbSeats = nullptr;
    QTableWidget* SgSeats = nullptr;
    QTableView* DBGSearch = nullptr;
    QLabel* LbRoute = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;

private:
    bool checkRun(bool many);
    void loadTickets();
    void loadMoves();
    void loadTargetTickets();
    void afterMoves(int moved);
    bool moveOne(int row, int seat);
    void moveMany(bool onlyMarked);
    int currentTicketRow() const;
    void undo(const std::vector<int>& rows);
    int targetTrip() const;

    TDmSt& dm_;
    int source_ = 0;
    int sourceTrip_ = 0;
    QTime sourceTime_;
    int destination_ = 0;
    int target_ = 0;
    std::vector<int> marked_;
    QDate searchDate_;
    TTableModel* sources_ = nullptr;
    TTableModel* dests_ = nullptr;
    TTableModel* tickets_ = nullptr;
    TTableModel* moves_ = nullptr;
    TTableModel* targets_ = nullptr;
    TTableModel* targetTickets_ = nullptr;
    TTableModel* found_ = nullptr;
};
