#pragma once

#include <QString>

#include "util/mail.h"

class QWidget;
class SettingsRecord;

// The station's mail settings: S_SMTP, S_PORT (25 when unset), S_USER,
// S_PWORD, S_FROM.
// `plainToLoopback`: the workstation allows plain mail to a server on this
// machine ([mail] plain_to_loopback in dispatcher.conf).
MailSettings MailSettingsOf(const SettingsRecord& s, bool plainToLoopback = false);

// The routine screens call: refuses blank recipients with
// "Отсутствует информация об адресах ", sends with the settings record's mail
// settings and says "Файл отправлен " + recipients or
// "Ошибка при отправке файла ".
bool SendFileByMail(const SettingsRecord& settings, const QString& file, const QString& recipients,
                    const QString& subject, QWidget* parent = nullptr, bool plainToLoopback = false);

QString MsgNoRecipients();
QString MsgFileSent(const QString& recipients);
QString MsgSendFailed();
