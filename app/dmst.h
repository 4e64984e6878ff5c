#pragma once

#include "app/config.h"
#include "app/settings.h"
#include "db/connection.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>

// The dispatch clipboard of one trip sheet: filled by "copy" on a sheet and
// pasted onto another; emptied at start-up.
struct TBufCruiseWork {
    int MarkBus = 0;      // bus model key
    int Seat = 0;
    int DopSeat = 0;      // extra seats
    int Carrier = 0;
    QString NomerBus;     // plate
    QString FioDriver;
    QString Bul;          // waybill
};

// The one owner of the database connections, the settings record and the
// workstation state. Screens take it by reference; nothing reaches it through
// a global.
//
// Connections and their transaction roles (each role is its own attachment;
// see db/connection.h for the transaction options):
//   DbStation: DBTrans (screen reads, settings), DbWrTrans (grid posts,
//              settings posts), DbFastTrans (short writes: shared write
//              statements and writing procedures), DbReadTrans (shared reads
//              and RET_INF_VIEW)
//   DbCousin:  DbCousinTr (reads), DbCousinR (writes)
//   DbReport:  DbReportTr (reads), DbWReportTr (grid posts), DbFReportTr
//              (short writes), DbRReportTr (reference-book reads)
class TDmSt : public QObject {
    Q_OBJECT
public:
    explicit TDmSt(QObject* parent = nullptr);
    explicit TDmSt(WorkstationConfig config, QObject* parent = nullptr);
    ~TDmSt() override;

    // --- workstation state -------------------------------------------------
    int StaffId = 0;
    QString StaffName;
    int CheckoutNo = 0;
    QString ReportBasePath;
    QString StationBasePath;
    QString ReportBaseSetting;
    int ReportCode = 0;
    TBufCruiseWork BufCruiseWork;

    // --- start-up and shutdown --------------------------------------------
    enum class Startup {
        Ready,       // the database is open and the program may go on to the login
        Failed,      // start-up stopped (unreadable configuration, no database)
        Terminated,  // the cash desk of this workstation is unknown: the program ends
    };
    // Runs the start-up sequence in `workDir` (which holds station.ini).
    Startup DataModuleCreate(const QString& workDir);
    void DataModuleDestroy();

    // --- connections ---------------------------------------------------------
    FbDatabase& DbStation() { return *station_; }
    FbDatabase& DbCousin() { return *cousin_; }
    FbDatabase& DbReport() { return *report_; }

    QSqlDatabase DBTrans() const;
    QSqlDatabase DbWrTrans() const;
    QSqlDatabase DbFastTrans() const;
    QSqlDatabase DbReadTrans() const;
    QSqlDatabase DbCousinTr() const;
    QSqlDatabase DbCousinR() const;
    QSqlDatabase DbReportTr() const;
    QSqlDatabase DbWReportTr() const;
    QSqlDatabase DbFReportTr() const;
    QSqlDatabase DbRReportTr() const;

    SettingsRecord& QSetting() { return settings_; }
    const SettingsRecord& QSetting() const { return settings_; }
    const WorkstationConfig& Config() const { return config_; }

    // Opens the reports database on ReportBasePath, or on SETTING.BASE_REPORT
    // when that is blank. True when it is open afterwards.
    bool ConnectReportBase(QSqlError* error = nullptr);
    void DisconnectReportBase();

    // Re-points the station connection at another station's database and
    // re-reads the settings record from there. Nothing happens when it is
    // already open on exactly that path.
    bool SwitchStationBase(const QString& path, QSqlError* error = nullptr);
    bool RestoreStationBase(QSqlError* error = nullptr);

    // Opens / closes the connection to another station's database.
    bool OpenCousinBase(const QString& path, QSqlError* error = nullptr);
    void CloseCousinBase();

    void ClearDispatchBuffer();

    // The trip-sheet number as users see it: the key left-padded with "0"
    // to KOL_CHAR characters, never cut.
    QString SheetNumber(qint64 cruiseWork) const;

    // Texts of the start-up messages.
    static QString MsgNoConfig();
    static QString MsgNoCheckout();
    static QString MsgReady();
    static QString MsgBadNumber(int line, const QString& text);

private:
    bool reopenStation(const QString& path, QSqlError* error);

    WorkstationConfig config_;
    QString prefix_;
    std::unique_ptr<FbDatabase> station_;
    std::unique_ptr<FbDatabase> cousin_;
    std::unique_ptr<FbDatabase> report_;
    SettingsRecord settings_;
};
