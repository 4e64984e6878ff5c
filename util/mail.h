#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class SettingsRecord;

// Mailing a file through SMTP with the station's mail settings: a message
// whose text is the subject, with the file attached.

struct MailSettings {
    QString host;      // S_SMTP
    int port = 25;     // S_PORT; 465 speaks TLS from the start, others STARTTLS when offered
    QString user;      // S_USER; no authentication when empty
    QString password;  // S_PWORD; never logged or shown
    QString from;      // S_FROM

    static MailSettings fromSettings(const SettingsRecord& s);
};

// Addresses separated by commas, semicolons or blanks.
QStringList SplitRecipients(const QString& text);

// Sends `file` to `recipients`; no messages to the user. On failure *error
// holds the reason (for the log; it never contains the password).
bool SendMail(const MailSettings& settings, const QString& file, const QStringList& recipients,
              const QString& subject, QString* error);

// The routine screens call: refuses blank recipients with
// "Отсутствует информация об адресах ", sends with the settings record's mail
// settings and says "Файл отправлен " + recipients or
// "Ошибка при отправке файла ".
bool SendFileByMail(const SettingsRecord& settings, const QString& file, const QString& recipients,
                    const QString& subject, QWidget* parent = nullptr);

QString MsgNoRecipients();
QString MsgFileSent(const QString& recipients);
QString MsgSendFailed();
