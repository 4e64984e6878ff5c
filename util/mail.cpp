/*
 * Sends one file by SMTP through libcurl, opened with dlopen and resolved once by curlApi, which
 * records the first missing piece. SendMail checks its inputs, builds the URL and TLS policy, the
 * envelope, the header lines and a two-part MIME body whose text is the subject and whose second
 * part is the file, then runs one transfer. CurlLists holds every libcurl object of a send and
 * frees them on any return. Without HAVE_CURL, SendMail fails with a message after its input
 * checks.
 */
#include "util/mail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>


#ifdef HAVE_CURL
#include <curl/curl.h>
#include <dlfcn.h>
#endif

Q_LOGGING_CATEGORY(lcMail, "dispatcher.mail")

QStringList SplitRecipients(const QString& text)
{
    // Runs of separators count as one and empty pieces are dropped: " a@x, ;b@y " gives {"a@x",
    // "b@y"}.
    static const QRegularExpression sep(QStringLiteral("[,;\\s]+"));
    return text.split(sep, Qt::SkipEmptyParts);
}

#ifdef HAVE_CURL
namespace {

// libcurl is loaded when the first mail goes, not at start-up: with the
// TLS, Kerberos, LDAP and SSH libraries it pulls in it is the largest part
// of the program's loading before main(), and most workstations never mail.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_mime_init) mime_init = nullptr;
    decltype(&curl_mime_free) mime_free = nullptr;
    decltype(&curl_mime_addpart) mime_addpart = nullptr;
    decltype(&curl_mime_data) mime_data = nullptr;
    decltype(&curl_mime_filedata) mime_filedata = nullptr;
    decltype(&curl_mime_filename) mime_filename = nullptr;
    decltype(&curl_mime_type) mime_type = nullptr;
    decltype(&curl_mime_encoder) mime_encoder = nullptr;
    QString missing;  // what could not be loaded; empty when all is there
};

// Only the first missing symbol is named, so the message stays one line.
template <class F>
void resolve(void* lib, const char* name, F* f, QString* missing)
{
    *f = reinterpret_cast<F>(dlsym(lib, name));
    if (!*f && missing->isEmpty())
        *missing = QStringLiteral("libcurl has no %1").arg(QLatin1String(name));
}

// RTLD_NOW binds every symbol at dlopen, so a broken library fails here, with dlerror's text,
// rather than during a send. curl_global_init runs once, and only when every function is present.
const CurlApi& curlApi()
{
    static const CurlApi api = [] {
        CurlApi a;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            a.missing = QStringLiteral("libcurl cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
            return a;
        }
        resolve(lib, "curl_global_init", &a.global_init, &a.missing);
        resolve(lib, "curl_easy_init", &a.easy_init, &a.missing);
        resolve(lib, "curl_easy_setopt", &a.easy_setopt, &a.missing);
        resolve(lib, "curl_easy_perform", &a.easy_perform, &a.missing);
        resolve(lib, "curl_easy_cleanup", &a.easy_cleanup, &a.missing);
        resolve(lib, "curl_easy_strerror", &a.easy_strerror, &a.missing);
        resolve(lib, "curl_slist_append", &a.slist_append, &a.missing);
        resolve(lib, "curl_slist_free_all", &a.slist_free_all, &a.missing);
        resolve(lib, "curl_mime_init", &a.mime_init, &a.missing);
        resolve(lib, "curl_mime_free", &a.mime_free, &a.missing);
        resolve(lib, "curl_mime_addpart", &a.mime_addpart, &a.missing);
        resolve(lib, "curl_mime_data", &a.mime_data, &a.missing);
        resolve(lib, "curl_mime_filedata", &a.mime_filedata, &a.missing);
        resolve(lib, "curl_mime_filename", &a.mime_filename, &a.missing);
        resolve(lib, "curl_mime_type", &a.mime_type, &a.missing);
        resolve(lib, "curl_mime_encoder", &a.mime_encoder, &a.missing);
        if (a.missing.isEmpty())
            a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

// Printable ASCII goes as it is; anything else, a tab included, makes the whole text one base64
// encoded word of its UTF-8 bytes: "Zürich" gives "=?UTF-8?B?WsO8cmljaA==?=". An empty subject
// stays empty.
QByteArray encodedHeaderText(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The bracketed form used for MAIL FROM, RCPT TO and the From header.
QByteArray angle(const QString& address)
{
    return "<" + address.toUtf8() + ">";
}

// The suffix is compared in lower case, so "REPORT.PDF" goes as application/pdf; unknown suffixes
// as application/octet-stream.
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

// Owns what one send creates; the destructor runs on every return once SendMail has made it. It is
// made only after curlApi reported nothing missing, and libcurl accepts null lists and a null MIME
// handle, so partly built states are freed too.
struct CurlLists {
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    CURL* curl = nullptr;
    ~CurlLists()
    {
        const CurlApi& api = curlApi();
        if (!api.missing.isEmpty())
            return;
        api.slist_free_all(recipients);
        api.slist_free_all(headers);
        api.mime_free(mime);
        if (curl)
            api.easy_cleanup(curl);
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
    // A directory or a missing path fails here, before libcurl is loaded.
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("%1 does not exist").arg(file));
#ifdef HAVE_CURL
    const CurlApi& api = curlApi();
    if (!api.missing.isEmpty())
        return fail(api.missing);
    CurlLists c;
    c.curl = api.easy_init();
    if (!c.curl)
        return fail(QStringLiteral("libcurl cannot start"));
    // Zeroed so that errbuf[0] later tells whether libcurl wrote a message.
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(settings.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"))
                               .arg(settings.host)
                               .arg(settings.port)
                               .toUtf8();
    const QByteArray from = angle(settings.from);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    api.easy_setopt(c.curl, CURLOPT_ERRORBUFFER, errbuf);
    api.easy_setopt(c.curl, CURLOPT_URL, url.constData());
    // The login and password never travel unencrypted, unless the station
    // allowed that for a mail server on this machine.
    const bool tlsRequired = !user.isEmpty() && settings.port != 465
                             && !(settings.plainToLoopback && IsLoopbackHost(settings.host));
    api.easy_setopt(c.curl, CURLOPT_USE_SSL, static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Connecting may take 20 s and the whole send 180 s; NOSIGNAL keeps libcurl from using signals
    // for these timeouts.
    api.easy_setopt(c.curl, CURLOPT_CONNECTTIMEOUT, 20L);
    api.easy_setopt(c.curl, CURLOPT_TIMEOUT, 180L);
    api.easy_setopt(c.curl, CURLOPT_NOSIGNAL, 1L);
    if (!user.isEmpty()) {
        api.easy_setopt(c.curl, CURLOPT_USERNAME, user.constData());
        api.easy_setopt(c.curl, CURLOPT_PASSWORD, password.constData());
    }
    api.easy_setopt(c.curl, CURLOPT_MAIL_FROM, from.constData());
    // One RCPT TO per address; each append returns the list head to keep.
    for (const QString& r : recipients)
        c.recipients = api.slist_append(c.recipients, angle(r).constData());
    api.easy_setopt(c.curl, CURLOPT_MAIL_RCPT, c.recipients);

    // With a MIME post, libcurl puts these lines into the message header. The To line lists the
    // addresses as given, without brackets; the date is local time in RFC 2822 form.
    const QByteArray headers[] = {
        "Subject: " + encodedHeaderText(subject),
        "From: " + from,
        "To: " + recipients.join(QStringLiteral(", ")).toUtf8(),
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
    };
    for (const QByteArray& h : headers)
        c.headers = api.slist_append(c.headers, h.constData());
    api.easy_setopt(c.curl, CURLOPT_HTTPHEADER, c.headers);

    // The first part repeats the subject as the text, base64 encoded UTF-8; the second names the
    // file by path, so libcurl reads it during the transfer, and shows only its base name.
    c.mime = api.mime_init(c.curl);
    curl_mimepart* text = api.mime_addpart(c.mime);
    const QByteArray body = subject.toUtf8();
    api.mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    api.mime_type(text, "text/plain; charset=UTF-8");
    api.mime_encoder(text, "base64");
    curl_mimepart* attachment = api.mime_addpart(c.mime);
    const QByteArray path = QFile::encodeName(file);
    api.mime_filedata(attachment, path.constData());
    api.mime_filename(attachment, QFileInfo(file).fileName().toUtf8().constData());
    api.mime_type(attachment, mimeTypeOf(file));
    api.mime_encoder(attachment, "base64");
    api.easy_setopt(c.curl, CURLOPT_MIMEPOST, c.mime);

    const CURLcode rc = api.easy_perform(c.curl);
    // Checked before the general case so that the refusal to send the login gets its own
    // explanation; CURLE_USE_SSL_FAILED means required TLS was not available.
    if (rc == CURLE_USE_SSL_FAILED && tlsRequired)
        return fail(QStringLiteral("%1 offers no TLS: the login is not sent unencrypted, nothing was sent "
                                   "(a server on this machine may be allowed with [mail] plain_to_loopback = yes "
                                   "in dispatcher.conf)")
                        .arg(settings.host));
    // The detailed text in errbuf is preferred over the generic text for the code; the numeric
    // code follows in parentheses.
    if (rc != CURLE_OK) {
        return fail(QStringLiteral("%1 (%2)")
                        .arg(QString::fromUtf8(errbuf[0] ? errbuf : api.easy_strerror(rc)))
                        .arg(static_cast<int>(rc)));
    }
    return true;
#else
    Q_UNUSED(subject);
    return fail(QStringLiteral("this build has no mail support (libcurl)"));
#endif
}
