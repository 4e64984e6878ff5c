/*
 * Builds mail settings from a settings record and sends one file to a list of recipients, telling
 * the user the outcome through Messages. SendFileByMail trims the recipients and refuses a blank
 * list before any network work. It wraps SendMail in a wait cursor when a widget application is
 * running. On failure it logs the detailed error text but shows the user only the general failure
 * message.
 */
#include "ui/common/mail_send.h"

#include <QApplication>
#include <QCursor>
#include <QLoggingCategory>

#include "app/messages.h"
#include "app/settings.h"

Q_LOGGING_CATEGORY(lcMailSend, "dispatcher.mail")

MailSettings MailSettingsOf(const SettingsRecord& s, bool plainToLoopback)
{
    MailSettings m;
    m.plainToLoopback = plainToLoopback;
    m.host = s.text(Setting::S_SMTP).trimmed();
    m.port = s.integer(Setting::S_PORT, 25);
    // A stored port of zero or below, for example -1, falls back to 25 just as an unset one does.
    if (m.port <= 0)
        m.port = 25;
    m.user = s.text(Setting::S_USER).trimmed();
    m.password = s.text(Setting::S_PWORD).trimmed();
    m.from = s.text(Setting::S_FROM).trimmed();
    return m;
}

QString MsgNoRecipients()
{
    return QStringLiteral("Отсутствует информация об адресах ");
}

QString MsgFileSent(const QString& recipients)
{
    return QStringLiteral("Файл отправлен ") + recipients;
}

QString MsgSendFailed()
{
    return QStringLiteral("Ошибка при отправке файла ");
}

bool SendFileByMail(const SettingsRecord& settings, const QString& file, const QString& recipients,
                    const QString& subject, QWidget* parent, bool plainToLoopback)
{
    const QString to = recipients.trimmed();
    if (to.isEmpty()) {
        Messages::Show(MsgNoRecipients(), parent);
        return false;
    }
    // The override cursor is touched only when the running application is a QApplication, so a
    // process with only a QCoreApplication sends without it.
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = SendMail(MailSettingsOf(settings, plainToLoopback), file, SplitRecipients(to), subject, &error);
    // The cursor is restored before any message box opens, so the box never appears under a wait
    // cursor.
    if (cursor)
        QApplication::restoreOverrideCursor();
    if (!ok) {
        qCWarning(lcMailSend).noquote() << "mail of" << file << "to" << to << "failed:" << error;
        Messages::Show(MsgSendFailed(), parent);
        return false;
    }
    Messages::Show(MsgFileSent(to), parent);
    return true;
}
