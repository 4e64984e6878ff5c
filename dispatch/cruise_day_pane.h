#pragma once

#include <QDate>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVector>

#include <functional>

#include "dispatch/cruise_day_db.h"

class QColor;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TDmSt;
class TPickModel;

// Gives a label or a field its text colour and weight (through the palette
// and the font: style sheets would cut the screen's font size).
void Tint(QWidget* w, const QColor& color, bool bold = false);

// Saves `sheet` for a host of the pane: Done and Unchanged are Saved; a
// conflict is told (" Ведомость изменена на другом рабочем месте. … "); a
// failure reverts the sheet and shows the database's message.
enum class TSheetSaved { Saved, Conflict, Failed };
TSheetSaved SaveSheetAndTell(TDmSt& dm, TTripSheet& sheet, QWidget* parent);
// Writes a line into the sheet's log; a failure shows the database's message.
void WriteSheetLogAndTell(TDmSt& dm, int sheet, const QString& text, QWidget* parent);

// What the dispatch pane needs from the screen around it.
class TCruiseDayHost {
public:
    virtual ~TCruiseDayHost() = default;
    virtual TTripSheet& Sheet() = 0;
    virtual QDate ChosenDate() const = 0;
    // Saves the sheet's changed columns; reports failures and conflicts and
    // returns false after them.
    virtual bool SaveSheet() = 0;
    virtual void WriteLog(const QString& text) = 0;
    // Gives the row of the trip being edited new values, without a query.
    virtual void EditTripRow(int trip, const std::function<void(TDayRow&)>& edit) = 0;
    // Back to the day list (hides the pane).
    virtual void ShowDayList() = 0;
    // Reloads the day list and makes the trip's row current.
    virtual void ReloadAndLocate(int trip) = 0;
    virtual void CloseScreen() = 0;
    // A failure was confirmed on the sheet of `trip`: by default back to the
    // day list, reloaded, on that trip.
    virtual void FailureConfirmed(int trip)
    {
        ShowDayList();
        ReloadAndLocate(trip);
    }
};

// The dispatch pane ("Диспетчерский журнал"): the bus model, seats, carrier,
// plate, driver and waybill of one trip sheet, its pick lists, failures,
// registration of the bus, the copy buffer and the return of a departed
// sheet to sale.
//
// The dispatcher's log screen shows a reduced form of it (Variant::Log): no
// extra seats, copy buffer, route-bus list, plate lookup, checklist warning or
// keyboard switch; typing does not open the lists and they have no Esc; a
// chosen model always brings its seats and moves on to the carrier; the seat
// count is remembered on entering its field; F7 on the carrier field only
// stamps the registration time; the reason list has eight lines; F10 closes
// the screen.
class TCruiseDispatchPane : public QGroupBox {
    Q_OBJECT
public:
    // A line of the reason list and the code it writes.
    struct Reason {
        QString line;
        QString code;
    };
    static const QVector<Reason>& Reasons();      // the current schedule's nine
    static const QVector<Reason>& LogReasons();   // the dispatcher's log's eight
    const QVector<Reason>& reasons() const { return isLog() ? LogReasons() : Reasons(); }

    enum class Variant { Schedule, Log };

    TCruiseDispatchPane(TDmSt& dm, TCruiseDayHost& host, QWidget* parent = nullptr,
                        Variant variant = Variant::Schedule);
    Variant variant() const { return variant_; }
    bool isLog() const { return variant_ == Variant::Log; }

    // Shows the pane for the host's (already opened) sheet of `row`.
    void Open(const TDayRow& row);
    // Hides the pane and its lists; a pending failure is dropped.
    void Leave();
    // Reloads the unfiltered model and carrier lists.
    void LoadPickLists();
    // Shows the sheet's values in the fields.
    void ShowSheet();

    bool keyPress(QWidget* target, QKeyEvent* e);
    bool keyRelease(QWidget* target, QKeyEvent* e);
    void fieldEntered(QWidget* w);
    void fieldLeft(QWidget* w);

    // What the keys do.
    void ChooseModel();                  // Enter in the model list
    void ChooseCarrier();                // Enter in the carrier list
    void ChooseCarrierFromBook();        // F6 there: the carriers' reference book
    void ChooseRouteBus();               // Enter in the route-bus list
    bool PlateLookup();                  // Enter in the plate field
    void RegisterBus(bool fromCarrier);  // F7
    void StartFailure();                 // Del on the model field
    void PickReason(int index);          // Enter on a reason line
    void ConfirmFailure();               // Enter on the carrier field with a failure pending
    void ConfirmExtraSeats();            // Enter in the extra-seats field
    void CopyToBuffer();                 // Ctrl+F2
    void LoadFromBuffer();               // Ctrl+F3
    void ViewBuffer();                   // Ctrl+F4
    void ConfirmReturnToSale();          // Enter in the sheet-code field

    void FilterBusModels(const QString& text, bool fragment);
    void FilterCarriers(const QString& text, bool fragment);
    // The buses of the trip's route, of the sheet's carrier when `byCarrier`,
    // whose plate contains `digits`.
    void FilterRouteBuses(bool byCarrier, const QString& digits);

    QString pendingReason() const { return pendingCode_; }
    int rememberedSeats() const { return seats_; }

    // Components.
    QLabel* LTitle = nullptr;
    QLineEdit* EdMark_Bus = nullptr;
    QLineEdit* DBESeat = nullptr;
    QLineEdit* EdCarrier = nullptr;
    QLineEdit* DBENomer_Bus = nullptr;
    QLineEdit* DBEFio_Driver = nullptr;
    QLineEdit* DBEBul = nullptr;
    QLineEdit* DBEDop_Seat = nullptr;
    QLabel* LPendingFailure = nullptr;
    QLabel* LNote = nullptr;
    QGroupBox* GbRetSale = nullptr;
    QPushButton* BtRetYes = nullptr;
    QPushButton* BtRetNo = nullptr;
    QLabel* LRoll = nullptr;
    QLineEdit* EdRoll = nullptr;
    QGroupBox* GbReason = nullptr;
    QVector<QLineEdit*> EdReasons;
    QGroupBox* GbMark_Bus = nullptr;
    QLineEdit* EdFindMark_Bus = nullptr;
    QTableView* DBGMark_Bus = nullptr;
    QGroupBox* GbCarrier = nullptr;
    QLineEdit* EdFindCarrier = nullptr;
    QTableView* DBGCarrier = nullptr;
    QGroupBox* GbBas = nullptr;
    QLineEdit* EdBas = nullptr;
    QLabel* LBasInf = nullptr;
    QTableView* DBGBas = nullptr;

    QList<QWidget*> fields() const;
    QLabel* LDop_Seat = nullptr;
    QLabel* LBuffer = nullptr;

private:
    enum class BasOrigin { Carrier, Plate };

    void build();
    void hideLists();
    void openModelList(const QString& search);
    void openCarrierList(const QString& search);
    void openRouteBuses(BasOrigin origin);
    void closeList(QWidget* list);
    void applyField(QWidget* w);
    void seatsLeft();
    bool seatsAcceptable();
    void dropFailure();
    void plateLeft();
    bool save();
    int currentPickRow(QTableView* grid) const;
    bool isTransit() const;
    int tripOf() const { return trip_; }

    void applyVariant();

    TDmSt& dm_;
    TCruiseDayHost& host_;
    Variant variant_ = Variant::Schedule;
    TPickModel* models_ = nullptr;
    TPickModel* carriers_ = nullptr;
    TPickModel* buses_ = nullptr;

    int trip_ = 0;
    QTime departure_;         // the row's departure, while the sheet has none of its own
    QString rowStatus_;
    int seats_ = 0;            // remembered seat count
    QString modelName_;        // remembered on entering the model field
    QString pendingStatus_;
    QString pendingCode_;
    BasOrigin basOrigin_ = BasOrigin::Carrier;
    bool basByCarrier_ = false;
    bool leaving_ = false;
};
