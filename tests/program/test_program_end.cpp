// The workstation program itself, started in a station's folder, ends properly
// when the system asks it to.
#include "support/testdb.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// kill (SIGTERM) while the start-up message waits for its OK: the program
// leaves the message, closes the databases and ends with 0, it neither waits
// for anybody nor hangs in the database engine.
TEST(ProgramEnd, TerminationDuringTheStartUpMessageEndsTheProgram)
{
    TestDb db(TestDb::Kind::Station, true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.writeStationIni({db.path(), "0"});

    QProcess program;
    program.setWorkingDirectory(db.dir());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(DISPATCHER_BUILD_DIR "/dispatcher"));
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    QByteArray output;
    while (!output.contains("Система готова к работе") && program.state() == QProcess::Running
           && program.waitForReadyRead(30000))
        output += program.readAll();
    ASSERT_TRUE(output.contains("Система готова к работе")) << output.toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "still running 30 s after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << (output + program.readAll()).toStdString();
}

}  // namespace
