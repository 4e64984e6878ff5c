// The station list exported to a dBase table and sent to the site's
// internet database (a MariaDB server started on loopback for the test).
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <shapefil.h>
#include <unistd.h>

#include "app/stations.h"
#include "test_station_fixture.h"

namespace {

using stations::StationTest;

// dBase names in code page 866 back to text.
QString fromCp866(const QByteArray& bytes)
{
    // Decodes byte by byte. Bytes below 0x80 pass through as ASCII, 0x80–0xAF map onto the run
    // starting at U+0410, and 0xE0–0xEF onto the run starting at U+0440. 0xF0 and 0xF1 map to
    // U+0401 and U+0451. Any other byte becomes '?', so a wrongly encoded name shows up as
    // question marks in the compared lists. Example: byte 0x85 gives 0x0410 + 5 = U+0415.
    QString out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += QChar(c);
        else if (c <= 0xAF)
            out += QChar(0x0410 + (c - 0x80));
        else if (c >= 0xE0 && c <= 0xEF)
            out += QChar(0x0440 + (c - 0xE0));
        else if (c == 0xF0)
            out += QChar(0x0401);
        else if (c == 0xF1)
            out += QChar(0x0451);
        else
            out += QChar(u'?');
    }
    return out;
}

// What a test reads back from a dBase file: each field as "NAME:width", each record as the number
// in field 0 with the trimmed text of field 1, and the header's language driver byte, or -1 when
// the header could not be read.
struct DbfTable {
    QStringList fields;
    QList<QPair<qint64, QString>> rows;
    int languageDriver = -1;
};

// The language driver byte is taken straight from the raw 32-byte header, at offset 29, while
// fields and records come through shapelib. When shapelib cannot open the file, the table comes
// back with no fields and no rows.
DbfTable readDbf(const QString& path)
{
    DbfTable t;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(32);
        t.languageDriver = head.size() > 29 ? static_cast<unsigned char>(head[29]) : -1;
    }
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h)
        return t;
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        // Shapelib writes up to 11 name characters plus a terminating zero, hence the 12 zeroed
        // bytes.
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        t.fields << QStringLiteral("%1:%2").arg(QString::fromLatin1(name)).arg(width);
    }
    // Assumes the STATION key is field 0 and the name is field 1, the layout the first test
    // checks.
    for (int r = 0; r < DBFGetRecordCount(h); ++r)
        t.rows.append({qint64(DBFReadDoubleAttribute(h, r, 0)),
                       fromCp866(QByteArray(DBFReadStringAttribute(h, r, 1))).trimmed()});
    DBFClose(h);
    return t;
}

class StationExportTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every export test points its configuration into this temporary directory, so a directory
        // that could not be made stops the test here.
        ASSERT_TRUE(out.isValid());
    }

    // Replaces dispatcher.conf in the database's directory and leaves it readable and writable by
    // its owner only. The text is written as UTF-8, so a Cyrillic password keeps its bytes.
    void writeConf(const QString& text)
    {
        QFile f(QDir(db.dir()).filePath("dispatcher.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir out;
};

TEST_F(StationExportTest, DbfTableIsCreatedThenAppendedWithTheListedRows)
{
    // The exports subdirectory does not exist yet in the fresh temporary directory, so the export
    // has to create it.
    writeConf(QStringLiteral("[export]\ndbf_dir=%1/exports\n").arg(out.path()));
    open();
    const QString file = out.path() + "/exports/station.dbf";
    // The filter "ов" must leave at least one station listed. The exported rows are then compared
    // with the grid in the grid's order.
    fm->EdFName->setText("ов");
    fm->LoadStations();
    const QStringList listed = names();
    ASSERT_FALSE(listed.isEmpty());
    ASSERT_TRUE(fm->ExportDbf());
    EXPECT_EQ(messages.shown, QStringList{" Выполнено: " + file + " "});

    DbfTable t = readDbf(file);
    EXPECT_EQ(t.languageDriver, 0x65);             // code page 866
    EXPECT_EQ(t.fields, (QStringList{"STATION:20", "NAME:100"}));
    QStringList read;
    for (const auto& r : t.rows)
        read << r.second;
    EXPECT_EQ(read, listed);
    // The first record carries the key of the grid's first row, so records follow grid order with
    // their keys.
    EXPECT_EQ(t.rows.first().first, fm->Stations()->key(0));

    // A second export appends exactly the rows listed then.
    fm->EdFName->setText("шахт");
    fm->LoadStations();
    ASSERT_TRUE(fm->ExportDbf());
    t = readDbf(file);
    ASSERT_EQ(t.rows.size(), listed.size() + 1);
    EXPECT_EQ(t.rows.last(), (QPair<qint64, QString>{4, "Шахты"}));
    // Only station.dbf remains: appending leaves no temporary or backup file beside it.
    EXPECT_EQ(QDir(out.path() + "/exports").entryList(QDir::Files), QStringList{"station.dbf"});
}

TEST_F(StationExportTest, DbfOfOtherFieldsIsNotTouched)
{
    // Here dbf_dir is the temporary directory itself, where a station.dbf with a different layout
    // already sits.
    writeConf(QStringLiteral("[export]\ndbf_dir=%1\n").arg(out.path()));
    const QString file = out.path() + "/station.dbf";
    // A table whose only field is CODE, width 10, unlike the STATION and NAME layout the export
    // writes.
    DBFHandle h = DBFCreate(QFile::encodeName(file).constData());
    ASSERT_TRUE(h);
    DBFAddField(h, "CODE", FTString, 10, 0);
    DBFClose(h);
    // The raw bytes from before the export, compared afterwards to show the file was not
    // rewritten, not even in part.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    open();
    EXPECT_FALSE(fm->ExportDbf());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(" Ошибка при записи файла "));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"station.dbf"});
}

// A MariaDB server of its own on loopback, for one test.
class MariaServer {
public:
    MariaServer()
    {
        // The constructor leaves ok_ false, and the test is skipped, when either program is
        // missing, the directory cannot be made, initialisation fails or exceeds 60 seconds, or
        // the socket never appears. --no-defaults keeps system option files out of both steps.
        const QString daemon = QStandardPaths::findExecutable("mariadbd", {"/usr/sbin", "/usr/bin"});
        const QString install = QStandardPaths::findExecutable("mariadb-install-db");
        if (daemon.isEmpty() || install.isEmpty() || !dir_.isValid())
            return;
        const QString data = dir_.filePath("data");
        QStringList user;
        // The MariaDB programs refuse to run as root unless told to, so the option is added only
        // for root.
        if (::geteuid() == 0)
            user << "--user=root";
        QProcess init;
        // Socket authentication for root lets sql() connect as root over the socket without a
        // password.
        init.start(install, QStringList{"--no-defaults", "--datadir=" + data, "--skip-test-db",
                                        "--auth-root-authentication-method=socket"}
                                << user);
        if (!init.waitForFinished(60000) || init.exitCode() != 0)
            return;
        // Takes a port in 34000–34999 from the process id; for example, pid 12345 gives 34345.
        // Processes whose ids agree modulo 1000 would pick the same port.
        port_ = 34000 + int(::getpid() % 1000);
        server_.start(daemon, QStringList{"--no-defaults", "--datadir=" + data, "--socket=" + socket(),
                                          "--port=" + QString::number(port_), "--bind-address=127.0.0.1",
                                          "--skip-log-bin", "--innodb-buffer-pool-size=16M",
                                          "--pid-file=" + dir_.filePath("pid")}
                                   << user);
        // Polls every 100 ms, at most 150 times (about 15 seconds), for the socket file the server
        // creates.
        for (int i = 0; i < 150 && !QFile::exists(socket()); ++i)
            QThread::msleep(100);
        ok_ = QFile::exists(socket());
    }
    ~MariaServer()
    {
        // Asks the server to stop and waits up to 20 seconds before killing it. The data directory
        // goes afterwards, since dir_ is declared before server_ and so is destroyed after it.
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(20000))
                server_.kill();
        }
    }
    bool ok() const { return ok_; }
    int port() const { return port_; }
    QString socket() const { return dir_.filePath("sock"); }
    // Runs SQL as the server's root over its socket; the output, tab-separated.
    QString sql(const QString& text) const
    {
        QProcess p;
        // -N drops the column headers and -B gives tab-separated batch output.
        p.start("mariadb", {"-S", socket(), "-u", "root", "-N", "-B", "-e", text});
        p.waitForFinished(30000);
        // Returns standard output, trimmed, then standard error. A statement that succeeds
        // silently therefore returns an empty string, and a failing one returns its error text,
        // which the assertions print.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    bool ok_ = false;
};

TEST_F(StationExportTest, SiteGetsTheMissingStationsInOneTransaction)
{
    MariaServer site;
    if (!site.ok())
        GTEST_SKIP() << "no MariaDB server could be started";
    // NAME holds 12 characters: Новочеркасск fits exactly, but '100% Новый_пункт' does not.
    // Station 1 is already on the site under another name.
    ASSERT_EQ(site.sql("CREATE DATABASE web CHARACTER SET utf8mb4;"
                       "CREATE USER 'web'@'127.0.0.1' IDENTIFIED BY 'Сайт-пароль';"
                       "GRANT ALL ON web.* TO 'web'@'127.0.0.1';"
                       "CREATE TABLE web.STATION (STATION INT PRIMARY KEY, NAME VARCHAR(12)) ENGINE=InnoDB;"
                       "INSERT INTO web.STATION VALUES (1, 'Ростов-сайт');"),
              QString());
    // Host, base and user from the settings record, the password only from
    // the configuration file: the one in the record is never used.
    seed(QStringLiteral("UPDATE SETTING SET IHOST = '127.0.0.1:%1', IBASE = 'web', IUSER = 'web', "
                        "IPASSWORD = 'не тот';\n")
             .arg(site.port()));
    writeConf("[internet]\npassword=Сайт-пароль\n");
    open();

    // Longer names than the site takes: the whole sending is refused, nothing kept.
    int sent = -1;
    EXPECT_FALSE(ExportStations(*dm, &sent));
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при передаче информации "});
    // Still only the site's own row: the stations that did fit were not kept either, so the
    // sending was rolled back as a whole.
    EXPECT_EQ(site.sql("SELECT COUNT(*) FROM web.STATION"), "1");

    ASSERT_EQ(site.sql("ALTER TABLE web.STATION MODIFY NAME VARCHAR(100)"), QString());
    messages.clear();
    // Answers yes to the confirmation that ExportSite asks before sending.
    messages.answers = {true};
    ASSERT_TRUE(fm->ExportSite());
    EXPECT_EQ(messages.asked, QStringList{"Отправить информацию на сайт "});
    EXPECT_EQ(messages.shown, QStringList{" Выполнено "});
    // Station 1 keeps the site's name, so rows already on the site are left alone and only missing
    // keys are added. Names with % and _ arrive literally.
    EXPECT_EQ(site.sql("SELECT GROUP_CONCAT(CONCAT(STATION, '=', NAME) ORDER BY STATION) FROM web.STATION"),
              "1=Ростов-сайт,2=Аксай,3=Новочеркасск,4=Шахты,5=Азов,6=100% Новый_пункт,7=100 Новых пунктов");

    // Again: nothing new to send.
    messages.clear();
    // All stations are now on the site, so the count must be 0. sent started at -1, so a count
    // left unset would fail this check.
    EXPECT_TRUE(ExportStations(*dm, &sent));
    EXPECT_EQ(sent, 0);
}

TEST_F(StationExportTest, UnreachableSiteIsSaidSo)
{
    // Nothing listens on port 1 of loopback, so the connection is refused. No configuration file
    // is written here.
    seed("UPDATE SETTING SET IHOST = '127.0.0.1:1', IBASE = 'web', IUSER = 'web';\n");
    open();
    EXPECT_FALSE(ExportStations(*dm));
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при подключении "});
}

} // namespace
