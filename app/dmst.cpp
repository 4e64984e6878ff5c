#include "app/dmst.h"

#include "db/sql.h"
#include "app/messages.h"

#include <QAtomicInt>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDm, "dispatcher.startup")

namespace {

QString nextPrefix()
{
    // Several data modules may live in one process (tests, a second
    // workstation in a test); each gets its own connection names.
    static QAtomicInt counter;
    return QStringLiteral("dm%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A whole number as the start-up reads it: optional sign, digits, nothing
// else (no blanks inside: the caller trims).
bool toInteger(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

TDmSt::TDmSt(QObject* parent) : TDmSt(WorkstationConfig::load(QDir::currentPath()), parent) {}

TDmSt::TDmSt(WorkstationConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), prefix_(nextPrefix())
{
    const FbDatabase::Credentials creds{config_.dbUser, config_.dbPassword};
    station_ = std::make_unique<FbDatabase>(
        prefix_ + QStringLiteral(".DbStation"),
        QStringList{QStringLiteral("DBTrans"), QStringLiteral("DbWrTrans"), QStringLiteral("DbFastTrans"),
                    QStringLiteral("DbReadTrans")});
    cousin_ = std::make_unique<FbDatabase>(prefix_ + QStringLiteral(".DbCousin"),
                                           QStringList{QStringLiteral("DbCousinTr"), QStringLiteral("DbCousinR")});
    report_ = std::make_unique<FbDatabase>(
        prefix_ + QStringLiteral(".DbReport"),
        QStringList{QStringLiteral("DbReportTr"), QStringLiteral("DbWReportTr"), QStringLiteral("DbFReportTr"),
                    QStringLiteral("DbRReportTr")});
    station_->setCredentials(creds);
    cousin_->setCredentials(creds);
    report_->setCredentials(creds);
}

TDmSt::~TDmSt()
{
    DataModuleDestroy();
    cousin_->close();
    report_->close();
    station_->close();
}

QSqlDatabase TDmSt::DBTrans() const { return station_->role(QStringLiteral("DBTrans")); }
QSqlDatabase TDmSt::DbWrTrans() const { return station_->role(QStringLiteral("DbWrTrans")); }
QSqlDatabase TDmSt::DbFastTrans() const { return station_->role(QStringLiteral("DbFastTrans")); }
QSqlDatabase TDmSt::DbReadTrans() const { return station_->role(QStringLiteral("DbReadTrans")); }
QSqlDatabase TDmSt::DbCousinTr() const { return cousin_->role(QStringLiteral("DbCousinTr")); }
QSqlDatabase TDmSt::DbCousinR() const { return cousin_->role(QStringLiteral("DbCousinR")); }
QSqlDatabase TDmSt::DbReportTr() const { return report_->role(QStringLiteral("DbReportTr")); }
QSqlDatabase TDmSt::DbWReportTr() const { return report_->role(QStringLiteral("DbWReportTr")); }
QSqlDatabase TDmSt::DbFReportTr() const { return report_->role(QStringLiteral("DbFReportTr")); }
QSqlDatabase TDmSt::DbRReportTr() const { return report_->role(QStringLiteral("DbRReportTr")); }

QString TDmSt::MsgConfigProblems(const QStringList& problems)
{
    return QStringLiteral(" Настройки рабочего места прочитаны не полностью: %1 ").arg(problems.join(QStringLiteral("; ")));
}

QString TDmSt::MsgNoConfig() { return QStringLiteral("Отсутствует файл конфигурации "); }
QString TDmSt::MsgNoCheckout() { return QStringLiteral(" Данный кассовый аппарат отсутствует в системе "); }
QString TDmSt::MsgReady() { return QStringLiteral("Система готова к работе "); }

QString TDmSt::MsgBadNumber(int line, const QString& text)
{
    return QStringLiteral(" Строка %1 файла station.ini: '%2' не является целым числом ").arg(line).arg(Quoted(text));
}

QString TDmSt::MsgStationNotOpened(const QString& path, const QString& clientText)
{
    return QStringLiteral(" Не удалось открыть базу данных станции '%1'. Проверьте путь в строке 1 файла station.ini, "
                          "а для базы на сервере - пользователя и пароль в dispatcher.conf. \n%2")
        .arg(Quoted(path), clientText);
}

QString TDmSt::Quoted(const QString& text)
{
    constexpr int kMost = 40;
    return text.size() <= kMost ? text : text.left(kMost) + QStringLiteral("…");
}

TDmSt::Startup TDmSt::DataModuleCreate(const QString& workDir)
{
    const Startup started = DataModuleOpen(workDir);
    if (started == Startup::Ready)
        DataModuleReady();
    return started;
}

TDmSt::Startup TDmSt::DataModuleOpen(const QString& workDir)
{
    // No reports override yet; the fallback station path.
    ReportBasePath.clear();
    QString stationPath = config_.defaultStationPath;

    // What of the workstation's own settings could not be read is said, not
    // silently replaced by defaults.
    if (!config_.problems.isEmpty())
        Messages::Show(MsgConfigProblems(config_.problems));

    // station.ini: the station database (line 1) and the reports database (line 5).
    const StationIni ini = StationIni::read(QDir(workDir).filePath(QStringLiteral("station.ini")));
    if (ini.exists) {
        stationPath = ini.line(1);
        ReportBasePath = ini.line(5);
    } else {
        Messages::Show(MsgNoConfig());
    }

    // The station database, on the path as read.
    QSqlError err;
    if (!reopenStation(stationPath, &err)) {
        qCWarning(lcDm).noquote() << "cannot open the station database" << Quoted(stationPath) << ":" << err.text();
        Messages::Show(MsgStationNotOpened(stationPath, (err.databaseText().isEmpty() ? err.text() : err.databaseText()).trimmed()));
        return Startup::Failed;
    }
    StaffId = 0;
    StaffName.clear();
    StationBasePath = stationPath;

    // Settings record (opened by reopenStation), its report link.
    ReportBaseSetting = settings_.text(Setting::BASE_REPORT);

    // The cash desk of this workstation.
    const QString line2 = ini.line(2).trimmed();
    if (line2 == QLatin1String("0")) {
        CheckoutNo = 0;
    } else if (!toInteger(line2, &CheckoutNo)) {
        Messages::Show(MsgBadNumber(2, line2));
        return Startup::Failed;
    }

    // Fiscal mode demands a known cash desk.
    if (settings_.flag(Setting::CHECK_INF)) {
        QSqlQuery q(DbReadTrans());
        const bool found = exec(q, QStringLiteral("SELECT * FROM CHECKOUT WHERE CHECKOUT = ")
                                       + QString::number(CheckoutNo), {}, &err)
                           && q.next();
        q.clear();
        if (!found) {
            Messages::Show(MsgNoCheckout());
            return Startup::Terminated;
        }
    }

    // Line 3 must be blank or a whole number; its value is not used.
    const QString line3 = ini.line(3).trimmed();
    int unused = 0;
    if (!line3.isEmpty() && !toInteger(line3, &unused)) {
        Messages::Show(MsgBadNumber(3, line3));
        return Startup::Failed;
    }

    // This station's code in the reports database.
    ReportCode = settings_.integer(Setting::KOD_REPORT, 0);
    return Startup::Ready;
}

void TDmSt::DataModuleReady()
{
    Messages::Show(MsgReady());
    QSqlError err;

    // Trips that never had a creation date get 1 May 2015. Asked first on
    // the attachment the start-up already has: after the first start there
    // are none, and nothing need be written (nor the write role attached).
    if (scalar(DBTrans(), QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE\n"
                                         "WHERE EXISTS(SELECT 1 FROM CRUISE WHERE CUR_DAT IS NULL)"),
               {}, 1)
            .toInt()
        > 0) {
        Transaction tx(DbFastTrans());
        if (!execOn(DbFastTrans(),
                    QStringLiteral("UPDATE CRUISE\nSET CUR_DAT = '01.05.2015'\nWHERE CUR_DAT IS NULL"), {}, &err)
            || !tx.commit()) {
            if (!err.isValid())
                err = tx.lastError();
            Messages::Show(errorText(err));
        }
    }

    // Nothing copied yet.
    ClearDispatchBuffer();
}

void TDmSt::DataModuleDestroy()
{
    settings_.close();
}

bool TDmSt::reopenStation(const QString& path, QSqlError* error)
{
    settings_.close();
    station_->close();
    station_->setPath(path);
    if (!station_->open(error))
        return false;
    // The settings write through a Transaction, which attaches their role
    // when they first do.
    if (!settings_.open(DBTrans(), station_->unattached(QStringLiteral("DbWrTrans")), error)) {
        station_->close();
        return false;
    }
    return true;
}

bool TDmSt::ConnectReportBase(QSqlError* error)
{
    if (report_->isOpen())
        return true;
    QString path = ReportBasePath.trimmed();
    if (path.isEmpty())
        path = settings_.text(Setting::BASE_REPORT).trimmed();
    report_->setPath(path);
    QSqlError err;
    if (!report_->open(&err)) {
        qCWarning(lcDm).noquote() << "cannot open the reports database" << path << ":" << err.text();
        if (error)
            *error = err;
        return false;
    }
    return true;
}

void TDmSt::DisconnectReportBase()
{
    report_->close();
}

bool TDmSt::SwitchStationBase(const QString& path, QSqlError* error)
{
    if (station_->isOpen() && station_->path() == path)
        return true;
    return reopenStation(path, error);
}

bool TDmSt::RestoreStationBase(QSqlError* error)
{
    return SwitchStationBase(StationBasePath, error);
}

bool TDmSt::OpenCousinBase(const QString& path, QSqlError* error)
{
    cousin_->close();
    cousin_->setPath(path);
    return cousin_->open(error);
}

void TDmSt::CloseCousinBase()
{
    cousin_->close();
}

void TDmSt::ClearDispatchBuffer()
{
    BufCruiseWork = TBufCruiseWork{};
}

QString TDmSt::SheetNumber(qint64 cruiseWork) const
{
    const int width = settings_.integer(Setting::KOL_CHAR, 0);
    return QString::number(cruiseWork).rightJustified(width, QLatin1Char('0'), false);
}
