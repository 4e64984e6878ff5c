// The workstation's own settings file: values read as written, and what
// cannot be read is said.
#include "app/config.h"
#include "app/dmst.h"
#include "app/messages.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE in a void helper returns only from this helper; the calling test carries on.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// DISPATCHER_CONF set, and the Firebird client's variables (which win over
// the file) out of the way.
class ConfEnv {
public:
    // Records whether each client variable was set, so the destructor restores only the ones that
    // existed, and the others stay unset.
    explicit ConfEnv(const QString& path)
        : user_(qgetenv("ISC_USER")), password_(qgetenv("ISC_PASSWORD")),
          hadUser_(qEnvironmentVariableIsSet("ISC_USER")), hadPassword_(qEnvironmentVariableIsSet("ISC_PASSWORD"))
    {
        qputenv("DISPATCHER_CONF", path.toUtf8());
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
    }
    ~ConfEnv()
    {
        // DISPATCHER_CONF is removed, not restored to any earlier value.
        qunsetenv("DISPATCHER_CONF");
        if (hadUser_)
            qputenv("ISC_USER", user_);
        if (hadPassword_)
            qputenv("ISC_PASSWORD", password_);
    }

private:
    QByteArray user_, password_;
    bool hadUser_, hadPassword_;
};

TEST(WorkstationConf, ValuesAreReadLiterally)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dispatcher.conf"));
    struct Case {
        const char* line;
        const char* password;
    };
    // Commas, semicolons, quotes, a hash and backslashes are all kept literally. Blanks around the
    // value are trimmed, blanks inside are kept, and only the first '=' splits key from value.
    const Case cases[] = {
        {"password=a,b", "a,b"},
        {"password=ab;cd", "ab;cd"},
        {"password = \"q\"#x\\\\y ", "\"q\"#x\\\\y"},
        {"password=  with blanks inside  ", "with blanks inside"},
        {"password=k=v", "k=v"},
    };
    ConfEnv env(path);
    for (const Case& c : cases) {
        // Each round rewrites the whole file, with a comment line and another section around the
        // password, to show that these do not disturb the value.
        write(path, QByteArray("; a comment\n[database]\nuser=DISPATCHER\n") + c.line + "\n[printing]\npdf_dir=/srv/d\n");
        const WorkstationConfig cfg = WorkstationConfig::load(dir.path());
        EXPECT_EQ(cfg.dbPassword, QString::fromUtf8(c.password)) << c.line;
        EXPECT_EQ(cfg.dbUser, QStringLiteral("DISPATCHER"));
        EXPECT_EQ(cfg.pdfDir, QStringLiteral("/srv/d"));
        EXPECT_TRUE(cfg.problems.isEmpty()) << cfg.problems.join('\n').toStdString();
        // With no [mail] section, plain_to_loopback reads as false.
        EXPECT_FALSE(cfg.mailPlainToLoopback);
    }
    // "yes", with blanks around the '=', reads as true.
    write(path, "[mail]\nplain_to_loopback = yes\n");
    EXPECT_TRUE(WorkstationConfig::load(dir.path()).mailPlainToLoopback);
}

TEST(WorkstationConf, AMissingNamedFileAndBadLinesAreSaidAtStartUp)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.writeStationIni({db.path(), "0"});
    const QString missing = QDir(db.dir()).filePath(QStringLiteral("nowhere.conf"));
    const QString bad = QDir(db.dir()).filePath(QStringLiteral("bad.conf"));
    write(bad, "[database]\nuser DISPATCHER\n");
    struct Case {
        QString file;
        QString problem;
    };
    const Case cases[] = {
        {missing, QStringLiteral("DISPATCHER_CONF указывает на файл %1, которого нет").arg(missing)},
        {bad, QStringLiteral("%1, строка 2: не строка вида «ключ = значение»").arg(bad)},
    };
    for (const Case& c : cases) {
        ConfEnv env(c.file);
        const WorkstationConfig cfg = WorkstationConfig::load(db.dir());
        EXPECT_EQ(cfg.problems, QStringList{c.problem});
        MessageCapture messages;
        TDmSt dm(cfg);
        // A configuration problem does not stop start-up; it is shown as the first message.
        EXPECT_EQ(dm.DataModuleCreate(db.dir()), TDmSt::Startup::Ready) << "a workstation still starts";
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.first(), TDmSt::MsgConfigProblems({c.problem}));
    }
}

}  // namespace
