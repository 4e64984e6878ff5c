#include "util/mail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <mutex>

#ifdef HAVE_CURL
#include <curl/curl.h>
#endif

Q_LOGGING_CATEGORY(lcMail, "dispatcher.mail")

QStringList SplitRecipients(const QString& text)
{
    static const QRegularExpression sep(QStringLiteral("[,;\\s]+"));
    return text.split(sep, Qt::SkipEmptyParts);
}

#ifdef HAVE_CURL
namespace {

QByteArray encodedHeaderText(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray angle(const QString& address)
{
    return "<" + address.toUtf8() + ">";
}

const char* mimeTypeOf(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("rtf"))
        return "application/rtf";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=UTF-8";
    if (suffix == QLatin1String("xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

struct CurlLists {
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    CURL* curl = nullptr;
    ~CurlLists()
    {
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

} // namespace
#endif

bool IsLoopbackHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("::1") || h == QLatin1String("[::1]")
           || h.startsWith(QLatin1String("127."));
}

bool SendMail(const MailSettings& settings, const QString& file, const QStringList& recipients,
              const QString& subject, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (recipients.isEmpty())
        return fail(QStringLiteral("no recipients"));
    if (settings.host.isEmpty())
        return fail(QStringLiteral("no SMTP host in the settings"));
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("%1 does not exist").arg(file));
#ifdef HAVE_CURL
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CurlLists c;
    c.curl = curl_easy_init();
    if (!c.curl)
        return fail(QStringLiteral("libcurl cannot start"));
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(settings.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"))
                               .arg(settings.host)
                               .arg(settings.port)
                               .toUtf8();
    const QByteArray from = angle(settings.from);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    curl_easy_setopt(c.curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c.curl, CURLOPT_URL, url.constData());
    // The login and password never travel unencrypted, unless the station
    // allowed that for a mail server on this machine.
    const bool tlsRequired = !user.isEmpty() && settings.port != 465
                             && !(settings.plainToLoopback && IsLoopbackHost(settings.host));
    curl_easy_setopt(c.curl, CURLOPT_USE_SSL, static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c.curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c.curl, CURLOPT_TIMEOUT, 180L);
    curl_easy_setopt(c.curl, CURLOPT_NOSIGNAL, 1L);
    if (!user.isEmpty()) {
        curl_easy_setopt(c.curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c.curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c.curl, CURLOPT_MAIL_FROM, from.constData());
    for (const QString& r : recipients)
        c.recipients = curl_slist_append(c.recipients, angle(r).constData());
    curl_easy_setopt(c.curl, CURLOPT_MAIL_RCPT, c.recipients);

    const QByteArray headers[] = {
        "Subject: " + encodedHeaderText(subject),
        "From: " + from,
        "To: " + recipients.join(QStringLiteral(", ")).toUtf8(),
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
    };
    for (const QByteArray& h : headers)
        c.headers = curl_slist_append(c.headers, h.constData());
    curl_easy_setopt(c.curl, CURLOPT_HTTPHEADER, c.headers);

    c.mime = curl_mime_init(c.curl);
    curl_mimepart* text = curl_mime_addpart(c.mime);
    const QByteArray body = subject.toUtf8();
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    curl_mimepart* attachment = curl_mime_addpart(c.mime);
    const QByteArray path = QFile::encodeName(file);
    curl_mime_filedata(attachment, path.constData());
    curl_mime_filename(attachment, QFileInfo(file).fileName().toUtf8().constData());
    curl_mime_type(attachment, mimeTypeOf(file));
    curl_mime_encoder(attachment, "base64");
    curl_easy_setopt(c.curl, CURLOPT_MIMEPOST, c.mime);

    const CURLcode rc = curl_easy_perform(c.curl);
    if (rc == CURLE_USE_SSL_FAILED && tlsRequired)
        return fail(QStringLiteral("%1 offers no TLS: the login is not sent unencrypted, nothing was sent "
                                   "(a server on this machine may be allowed with [mail] plain_to_loopback = yes "
                                   "in dispatcher.conf)")
                        .arg(settings.host));
    if (rc != CURLE_OK) {
        return fail(QStringLiteral("%1 (%2)")
                        .arg(QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)))
                        .arg(static_cast<int>(rc)));
    }
    return true;
#else
    Q_UNUSED(subject);
    return fail(QStringLiteral("this build has no mail support (libcurl)"));
#endif
}
