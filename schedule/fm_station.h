#pragma once

#include <QDate>
#include <QString>

#include "ui/common/form_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TDateField;
class TDmSt;
class TRecordModel;

// The station reference book ("Справочник пунктов назначения"): the
// destinations (bus stations, stops, turning points) with their codes and
// fees, the trip types of a station with their dated fees, station groups and
// the stations grouped by code. Every screen that needs a station picks it
// here (PickStation); the schedule editor shows one station in it
// (ShowStation).
//
// The lower pages "Расстояние", "Корректировка" and "Удаленная" work on
// several stations at once; they hang on CurrentStationChanged() and the
// merge keys.
class TFmStation : public TFmBase {
    Q_OBJECT
public:
    // What the picker hands back: always a station (groups are not chosen here).
    struct TPicked {
        int station = 0;
        QString name;
    };

    explicit TFmStation(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmStation() override;

    // The screen over one station only; the result is not used.
    static void ShowStation(TDmSt& dm, int station, QWidget* parent = nullptr);
    // The screen as a picker: a non-blank `initial` goes into the search box
    // and narrows the list by fragment. 0 when nothing was chosen.
    static TPicked PickStation(TDmSt& dm, const QString& initial = QString(), QWidget* parent = nullptr);

    // --- screen state
    bool PickingStation = true;
    int PickedStationId = 0;
    QString PickedStationName;
    int MergeKeepId = 0;
    int MergeDropId = 0;
    int InfoTripId = 0;

    // --- the station list (what the keys do; tests call them too)
    enum class Category { Station = 0, Stop = 1, Turn = 2 };
    void LoadStations();                          // by fragment of the search box (F5)
    void PrefixSearch();                          // by prefix of the search box (every key)
    void RestrictTo(int station);                 // ShowStation's list
    bool AddStation();                            // Enter in the add box
    bool RenameStation();                         // Enter in the rename box
    bool DeleteStation();                         // F4
    bool CycleRank();                             // F6
    enum class Fee { StTake, Komission, Baggage };
    bool ToggleFee(Fee fee);                      // the grid's popup
    bool PickCurrent();                           // Enter / double click in picker mode
    void TakeForMerge(bool keep);                 // F5 (keep) / F7 (drop)
    void ExportGrid();                            // Ctrl+E
    bool ExportDbf();                             // "DBF"
    bool ExportSite();                            // "Сайт"
    // Writes a value typed into the grid (code, address, fees); false when refused.
    bool PostStation(int row, const QString& field, const QVariant& value);

    int CurrentRow() const;
    int CurrentStation() const;
    void SetCurrentRow(int row);
    TRecordModel* Stations() const { return stations_; }

    // --- trip types page
    bool SaveTripType();
    bool CloseTripType(const QDate& end);        // "Закрыть" with the date asked
    bool ReopenTripType();                        // "Отменить закрытие"
    bool DeleteTripType();
    bool ToggleTripTypeFee(Fee fee);
    void LoadTripTypes();
    void ClearTripTypeBoxes();
    TRecordModel* TripTypes() const { return tripTypes_; }
    int CurrentTripTypeRow() const;
    void SetCurrentTripTypeRow(int row);

    // --- groups page
    void LoadGroups();
    bool AddGroup();
    bool DeleteGroup();
    bool AddMember();
    bool DeleteMember();
    TRecordModel* Groups() const { return groups_; }
    TRecordModel* Members() const { return members_; }

    // --- code grouping page
    void FindCodeGroups();

    // --- information page
    void PickInfoTrip();
    void ClearInfoTrip();
    bool ComputeInfo();

    // --- components
    QLineEdit* EdName = nullptr;          // add box
    QComboBox* CbAddRank = nullptr;       // Станция / Остановка / Поворот
    QPushButton* BtnClearName = nullptr;
    QWidget* NavStation = nullptr;        // first, prior, next, last, edit, post, cancel, refresh
    QPushButton* BtnDbf = nullptr;
    QPushButton* BtnSite = nullptr;
    QTabWidget* PcUpper = nullptr;        // Автостанции, Группировать
    QTabWidget* PcLower = nullptr;        // Расстояние, Корректировка, Удаленная, Типы рейсов, Группы
    QComboBox* CbFind = nullptr;          // Наименование / Код
    QLineEdit* EdFName = nullptr;         // search box
    QCheckBox* ChSort = nullptr;          // Сортировать по наименованию
    QLineEdit* EdCngName = nullptr;       // rename box
    QPushButton* BtnSend = nullptr;       // На автостанции
    QCheckBox* ChCorrect = nullptr;       // Коррект-ть
    QCheckBox* ChCheck = nullptr;         // Проверка при добавлении
    QTableView* DBGStation = nullptr;
    QMenu* PmStation = nullptr;
    // information page
    QLineEdit* EdInfoTrip = nullptr;
    QPushButton* BtnInfoTrip = nullptr;
    QPushButton* BtnInfoClear = nullptr;
    TDateField* DtInfo = nullptr;
    QPushButton* BtnInfoCalc = nullptr;
    QLineEdit* EdInfo = nullptr;
    // code grouping page
    QLineEdit* EdKodFind = nullptr;
    QPushButton* BtnKodFind = nullptr;
    QTableView* DBGKodMain = nullptr;
    QTableView* DBGKodSub = nullptr;
    // merge page (its work comes with the merge itself)
    QWidget* TsDistance = nullptr;
    QWidget* TsMerge = nullptr;
    QWidget* TsRemote = nullptr;
    QLineEdit* EdMerge1 = nullptr;
    QLineEdit* EdMerge2 = nullptr;
    // trip types page
    QWidget* TsTypes = nullptr;
    QCheckBox* ChView = nullptr;          // Просмотр
    QTableView* DBGTypes = nullptr;
    QMenu* PmTypes = nullptr;
    QPushButton* BtnTypesExcel = nullptr;
    QPushButton* BtnTypesEdit = nullptr;
    QPushButton* BtnTypesRefresh = nullptr;
    QLineEdit* EdType = nullptr;
    TDateField* DtTypeBegin = nullptr;
    QLineEdit* EdStTake = nullptr;
    QLineEdit* EdKomission = nullptr;
    QLineEdit* EdBaggage = nullptr;
    QLineEdit* EdRetPrice = nullptr;
    QPushButton* BtnTypeSave = nullptr;
    QPushButton* BtnTypeClear = nullptr;
    // groups page
    QWidget* TsGroups = nullptr;
    QTableView* DBGGroup = nullptr;
    QTableView* DBGMember = nullptr;
    QLineEdit* EdGroup = nullptr;
    QPushButton* BtnGroupSave = nullptr;
    QPushButton* BtnGroupClear = nullptr;
    QPushButton* BtnGroupDelete = nullptr;
    QPushButton* BtnGroupReload = nullptr;
    QPushButton* BtnMemberAdd = nullptr;
    QPushButton* BtnMemberDelete = nullptr;

signals:
    // The current station of the list changed (0: none).
    void CurrentStationChanged(int station);

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void confirm() override {}
    void cancel() override;

private:
    void build();
    QWidget* buildStationsPage();
    QWidget* buildCodePage();
    QWidget* buildTypesPage();
    QWidget* buildGroupsPage();
    QWidget* buildMergePage();
    QWidget* buildInfoPage();
    bool loadStationList(const QString& where, const QVariantList& binds, const QString& order, int keepKey = 0);
    void stationScrolled();
    bool stationKeyPress(QKeyEvent* e);
    QWidget* buildNavigator();
    bool postStation(int row, const QString& field, const QVariant& value);
    bool postTripType(int row, const QString& field, const QVariant& value);
    void loadMembers();
    void loadCodeSubs();
    QString stationWhereText() const;

    TDmSt& dm_;
    TRecordModel* stations_ = nullptr;
    TRecordModel* tripTypes_ = nullptr;
    TRecordModel* groups_ = nullptr;
    TRecordModel* members_ = nullptr;
    TRecordModel* codeMain_ = nullptr;
    TRecordModel* codeSub_ = nullptr;
    int restrictedTo_ = 0;     // ShowStation: the list is this one station
    int shownStation_ = -1;    // the station the scroll-dependent panes show
};
