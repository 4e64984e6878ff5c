// Mail delivery through a loopback SMTP server that offers no TLS: a login
// never goes unencrypted unless the workstation allowed that for a server on
// this machine.
#include "support/smtp_server.h"
#include "util/mail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three cases: without a login the mail goes out, a login is refused without TLS, and plain login
// to a loopback host is allowed when asked for. The password must never show up in an error text.
TEST(Mail, CredentialsGoOnlyOverTlsUnlessPlainMailToThisMachineIsAllowed)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.ok());
    QTemporaryDir dir;
    // A small RTF file serves as the attachment.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("ved.rtf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 x}");
    }
    struct Case {
        const char* name;
        QString user;
        bool plainToLoopback;
        bool sent;
        QString mechanism;
    };
    const Case cases[] = {
        {"no login: nothing to protect", QString(), false, true, QString()},
        {"login without TLS: refused before the login", QStringLiteral("station"), false, false, QString()},
        {"login, plain allowed to this machine", QStringLiteral("station"), true, true, QStringLiteral("PLAIN")},
    };
    for (const Case& c : cases) {
        // The count taken before the call shows whether this case delivered a message.
        const auto before = smtp.messages().size();
        MailSettings m;
        m.host = QStringLiteral("127.0.0.1");
        m.port = smtp.port();
        m.user = c.user;
        m.password = QStringLiteral("s3cret");
        m.from = QStringLiteral("station@example.org");
        m.plainToLoopback = c.plainToLoopback;
        QString error;
        EXPECT_EQ(SendMail(m, file, {QStringLiteral("office@example.org")}, QStringLiteral("Рейс 101"), &error), c.sent)
            << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << c.name;
        if (!c.sent) {
            // A refusal names the missing TLS, and the server has accepted no message, so the
            // refusal happens before anything is sent.
            EXPECT_TRUE(error.contains(QStringLiteral("offers no TLS"))) << c.name << ": " << error.toStdString();
            EXPECT_EQ(smtp.messages().size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(smtp.messages().size(), before + 1) << c.name;
        // The mechanism is compared upper-cased; without a login the expected mechanism is empty.
        EXPECT_EQ(smtp.messages().last().mechanism.toUpper(), c.mechanism) << c.name;
    }
}

TEST(Mail, LoopbackHostsAreThisMachineOnly)
{
    // Loopback means any 127.x.y.z address, ::1 with or without brackets, or "localhost" in any
    // case with surrounding blanks trimmed.
    for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "::1", "[::1]", " LocalHost "})
        EXPECT_TRUE(IsLoopbackHost(QString::fromLatin1(host))) << host;
    // Names that only contain "localhost", addresses outside 127/8 and the empty string are all
    // rejected.
    for (const char* host : {"mail.example.org", "10.0.0.5", "128.0.0.1", "localhost.example.org", ""})
        EXPECT_FALSE(IsLoopbackHost(QString::fromLatin1(host))) << host;
}

}  // namespace
