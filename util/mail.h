#pragma once

#include <QString>
#include <QStringList>

// Mailing a file through SMTP: a message whose text is the subject, with the
// file attached.

struct MailSettings {
    QString host;      // S_SMTP
    int port = 25;     // S_PORT; 465 speaks TLS from the start, others STARTTLS when offered
    QString user;      // S_USER; no authentication when empty
    QString password;  // S_PWORD; never logged or shown
    QString from;      // S_FROM
    // Credentials go only over TLS (465, or STARTTLS required on other
    // ports); with this set they may go unencrypted to a server on this
    // machine (127.x.x.x, ::1, localhost).
    bool plainToLoopback = false;
};

// Whether `host` names this machine.
bool IsLoopbackHost(const QString& host);

// Addresses separated by commas, semicolons or blanks.
QStringList SplitRecipients(const QString& text);

// Sends `file` to `recipients`; no messages to the user. On failure *error
// holds the reason (for the log; it never contains the password). With a user
// set, a server that offers no TLS is refused before the login is sent.
bool SendMail(const MailSettings& settings, const QString& file, const QStringList& recipients,
              const QString& subject, QString* error);
