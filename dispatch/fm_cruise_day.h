#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>

#include "dispatch/cruise_day_db.h"
#include "dispatch/cruise_day_pane.h"
#include "dispatch/cruise_day_print.h"
#include "ui/common/form_base.h"

class QCheckBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class TDayListModel;
class TDmSt;
class TStopsModel;

// The current schedule ("Текущее расписание"): the trips of one date with the
// state of their trip sheets, the stops pane with fares, and the dispatch pane
// of a trip sheet. Opened from the main menu (normal mode) or as the picker of
// a trip sheet.
//
// The list follows the database: when another workstation (or this one)
// creates, sells on, blocks or closes a sheet of the listed date, the trigger
// of that row posts the event of the date and the list is read again within a
// moment, keeping its current row.
class TFmCruise_Day : public TFmBase, private TCruiseDayHost {
    Q_OBJECT
public:
    enum class Mode { Normal = 1, Picker = 2 };

    // What the picker hands back.
    struct TPicked {
        int sheet = 0;
        QString description;
        int carrier = 0;
        double share = 0;
    };

    TFmCruise_Day(TDmSt& dm, QWidget* parent = nullptr, Mode mode = Mode::Normal);
    ~TFmCruise_Day() override;

    // The trip-sheet picker: the screen in picker mode, shown modally.
    static TPicked PickTripSheet(TDmSt& dm, QWidget* parent = nullptr);
    const TPicked& Picked() const { return picked_; }

    // What the keys do; tests call them directly too.
    void LoadDayList(const QString& number = QString());
    // Reads the list again without moving the current row (the live refresh).
    void RefreshDayList();
    bool OpenTripSheet(int trip, const QDate& date);
    void ShowDayList() override;
    void OpenDispatchPane();       // F1
    void ToggleBlock();            // F2
    void StartTransitReception();  // F4
    void AcceptTransit();          // Enter in the transit field
    void SearchTime();             // F5
    void CloseForDeparture();      // F6
    void ShowLoad();               // F8
    void ShowSheetInfo();          // F7
    void OpenTransfer();           // F9
    void ShowTransfers();          // Ctrl+F9
    void ReturnToSale();           // F11
    void ExportGrid();             // Ctrl+E
    void SortList();               // Ctrl+S
    void GoToTime(const QTime& t); // F5, Ctrl+T
    void ShowStops();              // Enter
    void TakeBoardingStop();       // F8 in the stops pane
    void Pick();                   // Enter in picker mode
    void DateEntered();            // Enter in the date picker
    // Remote mode: the message field's pop-up menu and the remote trip number.
    bool ConnectRemote();          // "Подключиться к удаленной станции"
    void DisconnectRemote();       // "Отключиться от удаленной станции"
    void RemoteNumberEntered();    // Enter in the remote trip-number field
    int RemoteCode() const { return remoteCode_; }

    QDate ChosenDate() const override;
    Mode mode() const { return mode_; }
    TDayListModel* DayList() const { return dayList_; }
    TStopsModel* Stops() const { return stops_; }
    TTripSheet& Sheet() override { return sheet_; }
    TCruiseDispatchPane* Pane() const { return pane_; }
    int CurrentRow() const;
    int CurrentTrip() const;
    void SetCurrentRow(int row);
    // The event the list listens to for its date.
    QString EventName() const { return eventName_; }
    // Delay between an event and the re-read of the list.
    static int LiveDelayMs();

    // Components.
    TDateField* DtDate = nullptr;
    QLineEdit* EdMessage = nullptr;
    QLineEdit* EdNomerRem = nullptr;
    QLabel* LTime = nullptr;
    QLabel* DBTextCruise = nullptr;
    QLabel* DBTextFirst = nullptr;
    QLabel* DBTextLast = nullptr;
    QLabel* DBTextKol_Sel = nullptr;
    QLabel* DBTextKol_Bron = nullptr;
    QLabel* DBTextSeat_For_Sel = nullptr;
    QLabel* DBTextCruise_Work = nullptr;
    QLabel* DBTextTrans = nullptr;
    QCheckBox* ChPreview = nullptr;
    QCheckBox* ChTickets = nullptr;
    QWidget* PnList = nullptr;
    QTableView* DBGCruise = nullptr;
    QGroupBox* GbTransit = nullptr;
    QLabel* LTransitNomer = nullptr;
    QLabel* LTransitRoute = nullptr;
    QLineEdit* EdTransit = nullptr;
    QGroupBox* GbCruise_Time = nullptr;
    QLabel* LStation = nullptr;
    QTableView* DBGCruise_Time = nullptr;
    QLabel* LHint = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void inputEntered(QWidget* input) override;
    void inputLeft(QWidget* input) override;
    void closeByKey() override;
    void confirm() override {}
    void cancel() override {}
    void done(int r) override;

private:
    void build();
    void buildHeader(class QVBoxLayout* outer);
    bool listKeyPress(QKeyEvent* e);
    void updateHeader();
    void tick();
    void positionOnNow();
    const TDayRow* currentRow() const;
    void loadStops();
    void loadStationNames();
    void subscribe();
    void unsubscribe();
    void notified(const QString& name);
    void liveRefresh();
    void setMessage(const QString& text);
    void showMessageMenu(const QPoint& at);
    void reloadForStation();
    bool remoteAlive();
    bool hasPrintableTickets(int sheet);
    double sumCarrierShare(int sheet);
    void print(CruiseDayPrint::Doc doc, int id, bool preview);

    // TCruiseDayHost
    bool SaveSheet() override;
    void WriteLog(const QString& text) override;
    void EditTripRow(int trip, const std::function<void(TDayRow&)>& edit) override;
    void ReloadAndLocate(int trip) override;
    void CloseScreen() override;

    TDmSt& dm_;
    Mode mode_;
    TDayListModel* dayList_ = nullptr;
    TStopsModel* stops_ = nullptr;
    TCruiseDispatchPane* pane_ = nullptr;
    TTripSheet sheet_;
    TPicked picked_;
    QString number_;          // the trip number the list is filtered by
    int transitSeats_ = 0;    // the seats of the sheet when the transit strip opened
    int transitTrip_ = 0;
    int stopsTrip_ = 0;
    int messageTrip_ = 0;     // the trip the message field speaks of
    QString stopsVid_;
    int stopsMode_ = 0;       // the tariff calculation kind of the stops pane
    int boarding_ = 0;        // the boarding station of the stops pane
    QTimer clock_;
    QTimer live_;
    QHash<int, QString> stationNames_;
    QString eventName_;
    bool ownsEvent_ = false;   // this screen made the subscription
    bool closing_ = false;
    int remoteCode_ = 0;      // the remote station's code; 0: the home database
};
