#pragma once

#include <QDate>
#include <QString>

#include "ui/common/form_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TDateField;
class TDmSt;
class TRecordModel;

// The trip schedule ("Список рейсов"): every trip of the station database
// with its route, carrier, bus, kind and periodicity, the date lists that
// decide on which days it runs, and a few edits of the trip (its bus, its
// baggage-fee mode). Shown modally either for one trip (ShowTripEditor) or
// as the trip picker (PickTrip); a double click on a trip hands it back.
//
// Every edit of a trip or of its date lists is stored when it is made, each
// in its own short transaction; an edit of the trip row is written through
// the row editor, so that a change another workstation made meanwhile is
// never overwritten.
class TFmCruise : public TFmBase {
    Q_OBJECT
public:
    struct TPicked {
        int trip = 0;          // 0: closed without choosing
        QString nomer;
    };

    explicit TFmCruise(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmCruise() override;

    // The screen for one trip; nothing is handed back.
    static void ShowTripEditor(TDmSt& dm, int trip, QWidget* parent = nullptr);
    // The trip picker: the whole list, or only `onlyTrip` when it is given
    // (as ShowTripEditor shows it); the chosen trip, or 0.
    static TPicked PickTrip(TDmSt& dm, QWidget* parent = nullptr, int onlyTrip = 0);

    // The list: one trip (tripKey > 0), or the trips whose route name holds
    // the route box's text, narrowed by the grouping panel and "Активные".
    void LoadTrips(int tripKey = 0);
    // The trips of the two cross-border kinds without an arrival here.
    void LoadCustomsReport();
    // Fills the detail panes of the current trip.
    void ShowTripDetails();
    void FindByTime(const QTime& time);   // F7 after the time was asked
    void PickCurrent();                   // double click: the result, close
    void ExportTrips();                   // Ctrl+E, "В Excel"
    void ClearMarks();                    // "Снять все отметки"
    void ClearBase();                     // Ctrl+D

    // Popup of the trip grid.
    void SetBus();
    void ClearBus();
    void OpenRoute();
    void ToggleBaggageFix();

    // The date list of a trip of code 10.
    void AddListDate(const QDate& date);  // F5 on the date picker
    void ReloadDateList();                // F6
    void ToggleListMark();                // Space
    void ClearDateList();                 // F2
    void DeleteListDate();                // F3
    void WriteDateList();                 // F4
    // Cancelled (kind 1) and additional (kind 3) dates.
    void AddDopDate(int kind, const QDate& date);   // F7 after the date was asked
    void DeleteDopDate(int kind);                   // F8
    void DeleteAllDopDates(int kind);               // F9
    void LoadDopDates();

    // Grouping panel.
    void ShowGrouping(bool on);
    void LoadCarrierGroups();
    void LoadLastStationGroups(bool byName = false);

    // Tariff date.
    QDate TariffDate() const;
    void TariffDateChosen();              // Enter on the selector or the picker
    QString AskInSeason();                // F1 on the tariff-date picker

    TRecordModel* Trips() const { return trips_; }
    TRecordModel* NoDates() const { return noDat_; }
    TRecordModel* AddDates() const { return addDat_; }
    TRecordModel* CarrierGroups() const { return grCarrier_; }
    TRecordModel* LastStationGroups() const { return grStLast_; }
    int CurrentRow() const;
    int CurrentTrip() const;
    void SetCurrentRow(int row);
    QString CurrentInfPeriod() const;
    const TPicked& Picked() const { return picked_; }
    QStringList DateListEntries() const;

    // Components.
    QTabWidget* PcCruise = nullptr;
    QWidget* TsCruise = nullptr;
    QWidget* TsTime = nullptr;
    QWidget* TsInf = nullptr;
    QPushButton* BtFirst = nullptr;
    QPushButton* BtLast = nullptr;
    QPushButton* BtRefresh = nullptr;
    QPushButton* BtGroup = nullptr;
    QCheckBox* ChActiv = nullptr;
    QPushButton* BtFind = nullptr;
    QLineEdit* EdRoute = nullptr;
    QPushButton* BtTariff = nullptr;
    QComboBox* CbTariff = nullptr;
    TDateField* DtTariff = nullptr;
    QLineEdit* EdTariffDate = nullptr;
    QPushButton* BtClearMarks = nullptr;
    QPushButton* BtExcel = nullptr;
    QCheckBox* ChInf = nullptr;
    QLineEdit* DBTextInfPeriod = nullptr;
    QLabel* DBTextRoute = nullptr;
    QLabel* DBTextCruise = nullptr;
    QLabel* DBTextInDat = nullptr;
    QLabel* DBTextOutDat = nullptr;
    QLabel* DBTextBus = nullptr;
    QLabel* DBTextVidPeriod = nullptr;
    QLabel* DBTextSeason = nullptr;
    QLabel* LTariffStation = nullptr;
    QTableView* DBGCruise = nullptr;
    QMenu* PmCruise = nullptr;
    QAction* NSetBus = nullptr;
    QAction* NDelBus = nullptr;
    QAction* NRoute = nullptr;
    QAction* NBaggage = nullptr;
    QAction* NCustoms = nullptr;
    QAction* AcClear = nullptr;
    QAction* AcClose = nullptr;
    QGroupBox* GbGroup = nullptr;
    QTabWidget* PcGroup = nullptr;
    QLineEdit* EdFindCarrier = nullptr;
    QTableView* DBGGrCarrier = nullptr;
    QCheckBox* ChCarrier = nullptr;
    QTableView* DBGGrStLast = nullptr;
    QCheckBox* ChStLast = nullptr;
    QGroupBox* GbDat = nullptr;
    TDateField* DtDat = nullptr;
    QListWidget* LbDat = nullptr;
    QTableView* DBGNoDat = nullptr;
    QTableView* DBGAddDat = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void build();
    void buildTripPage();
    void buildGrouping(class QBoxLayout* into);
    void buildDates(class QBoxLayout* into);
    void currentChanged();
    void showCurrentLabels();
    void fillDateList(const QString& period);
    void enableDateList(bool on);
    // Writes one column of the current trip through the row editor.
    bool postTrip(const QString& column, const QVariant& value);
    void reloadRow(int trip);
    TRecordModel* dopModel(int kind) const;
    QTableView* dopGrid(int kind) const;
    bool gridKey(QTableView* grid, QKeyEvent* e);

    TDmSt& dm_;
    TRecordModel* trips_ = nullptr;
    TRecordModel* noDat_ = nullptr;
    TRecordModel* addDat_ = nullptr;
    TRecordModel* grCarrier_ = nullptr;
    TRecordModel* grStLast_ = nullptr;
    TPicked picked_;
    int tariffStationId_ = 0;
    int tariffStationOrd_ = 1;
    int currentTripId_ = 0;
    int detailsTrip_ = 0;
    QString lastSql_;
    QVariantList lastBinds_;
};
