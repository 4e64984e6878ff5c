// Debian's Chromium, headless, driven over its DevTools pipe (file
// descriptors 3 and 4, messages ended by a NUL byte): opens a page and
// evaluates expressions in it, so tests read the page as rendered.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace boardtest {

class HeadlessBrowser {
public:
    // The browser's program, empty when none is installed.
    static QString program();

    HeadlessBrowser() = default;
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    bool start(int width, int height, QString* error);
    // Opens `url` in a new page; later evaluations run there.
    bool open(const QString& url, QString* error);
    // The value of a JavaScript expression in the page, as text; empty when
    // it fails.
    QString eval(const QString& expression);

private:
    QJsonObject call(const QString& method, const QJsonObject& params, bool inPage, int timeoutMs = 15000);

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 1;
    QString session_;
    QByteArray buffer_;
    QTemporaryDir profile_;
};

} // namespace boardtest
