#pragma once

#include <QDate>
#include <QString>

#include <functional>

#include "db/data_table.h"
#include "reports/report_engine.h"
#include "ui/common/form_base.h"
#include "ui/common/pickers.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TDateField;
class TDmSt;
class TPickModel;
class TTableModel;

// The carriers ("Перевозчики"): a viewer of the carriers with their data,
// trips, trip sheets with the tickets sold, buses and dated fee records by
// trip kind, opened as the carrier picker (by key or by reports code).
// Carriers are neither added, renamed nor deleted here; the fee records are
// edited through the popup menu of page "%", each change stored at once.
class TFmCarrier : public TFmBase {
    Q_OBJECT
public:
    enum class Mode { Viewer, Picker, CodePicker };

    TFmCarrier(TDmSt& dm, QWidget* parent = nullptr, Mode mode = Mode::Viewer, bool allowAdding = false);
    ~TFmCarrier() override;

    // The pickers: the chosen carrier's key (or reports code) and name; key 0
    // when closed without choosing. `search` is the search text to start with.
    static TPick PickCarrier(TDmSt& dm, QWidget* parent = nullptr, bool allowAdding = false,
                             const QString& search = QString());
    static TPick PickCarrierCode(TDmSt& dm, QWidget* parent = nullptr);
    const TPick& Picked() const { return picked_; }

    // The list: by a fragment of the name (F5, the start) or by the first
    // letters (every key in the search box); the text is bound.
    void LoadCarriers();
    void SearchByPrefix();
    void Choose();               // Enter or a double click in the list
    void AddWithTypedName();     // F6 in the search box
    int CurrentCarrier() const;  // 0 when the list is empty
    bool SetCurrentCarrier(int carrier);

    // The pages of the current carrier.
    void ShowCarrier();          // the information page, buses, fee records (and trips when ticked)
    void LoadCarrierTrips();
    void LoadCarrierSheets();
    void LoadSheetTickets();
    void LoadBusRoutes();
    void LoadFees();
    void PrintCodes();           // "Печать" -> "Отчет по кодам"
    void ExportGrid(QTableView* grid);

    // The fee records (page "%") of the current row. Fields: ST_TAKE,
    // KOMISSION, BAGGAGE, RET_PRICE; unit flags ST_TAKE_FIX, KOMISSION_FIX,
    // BAGGAGE_FIX. Each is stored and committed at once; false when nothing
    // was stored (with the message shown).
    bool SetFeeValue(const QString& field, double value);
    bool ClearFeeValue(const QString& field);
    bool ToggleFeeUnit(const QString& flag);
    bool CloseFee(const QDate& date);
    bool ReopenFee();
    bool DeleteFee();
    int CurrentFee() const;

    TPickModel* Carriers() const { return carriers_; }
    TTableModel* Trips() const { return trips_; }
    TTableModel* Sheets() const { return sheets_; }
    TTableModel* Passengers() const { return passengers_; }
    TTableModel* Destinations() const { return destinations_; }
    TTableModel* Buses() const { return buses_; }
    TTableModel* BusRoutes() const { return busRoutes_; }
    TTableModel* Fees() const { return fees_; }
    // Where "Отчет по кодам" goes (the preview unless a test sets its own).
    using CodesSink = std::function<void(const rpt::RenderedReport&)>;
    static CodesSink SetCodesSink(CodesSink sink);

    // Components.
    QLineEdit* EdSearch = nullptr;
    QCheckBox* ChCruise = nullptr;
    QTableView* DBGCarrier = nullptr;
    QTabWidget* PcCarrier = nullptr;
    QWidget* TsInf = nullptr;
    QWidget* TsCruise = nullptr;
    QWidget* TsSheets = nullptr;
    QWidget* TsBus = nullptr;
    QWidget* TsProc = nullptr;
    QLabel* DBTextName = nullptr;
    QLabel* DBTextAdres = nullptr;
    QLabel* DBTextPhone = nullptr;
    QLabel* DBTextDirector = nullptr;
    QLabel* DBTextKodRep = nullptr;
    QLabel* DBTextKod = nullptr;
    QLabel* DBTextStTake = nullptr;
    QLabel* DBTextKomission = nullptr;
    QLabel* DBTextBaggage = nullptr;
    QLabel* DBTextRetPrice = nullptr;
    QCheckBox* ChAllCruise = nullptr;
    QPushButton* BtCruise = nullptr;
    QTableView* DBGCruise = nullptr;
    TDateField* DtSheetFrom = nullptr;
    TDateField* DtSheetTo = nullptr;
    QCheckBox* ChSent = nullptr;
    QCheckBox* ChTicketInf = nullptr;
    QPushButton* BtSheets = nullptr;
    QTableView* DBGSheets = nullptr;
    QWidget* GbTickets = nullptr;
    QTableView* DBGPassengers = nullptr;
    QTableView* DBGDestinations = nullptr;
    QTableView* DBGBus = nullptr;
    QTableView* DBGBusRoute = nullptr;
    QTableView* DBGProc = nullptr;
    QMenu* PmProc = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void showEvent(QShowEvent* e) override;

private:
    void buildPages();
    void buildFeeMenu();
    void askFeeValue(const QString& field, const QString& prompt);
    bool writeFee(const QString& field, const QVariant& value);
    int currentSheet() const;
    int currentBus() const;

    TDmSt& dm_;
    Mode mode_;
    bool allowAdding_;
    TPick picked_;
    QString lastPrefix_;
    TPickModel* carriers_ = nullptr;
    TTableModel* trips_ = nullptr;
    TTableModel* sheets_ = nullptr;
    TTableModel* passengers_ = nullptr;
    TTableModel* destinations_ = nullptr;
    TTableModel* buses_ = nullptr;
    TTableModel* busRoutes_ = nullptr;
    TTableModel* fees_ = nullptr;
};

// Texts of the messages.
QString MsgNoCarrierCode();       // "Отсутствует информация о коде перевозчика "
QString MsgFeeClosed();           // "Данная информация уже закрыта "
QString MsgBadDate();             // "Не верно указана дата "
QString MsgFeeNotClosed();        // "Данная информация не закрыта "
QString MsgFeeActive();           // "Имеется активная информация "
QString MsgFeeNotLatest();        // "Открыть возможно только последнюю информацию "
QString MsgFeeDelete();           // "Информация будет удалена "
