#include "db/lock_wait.h"

#include <QLoggingCategory>
#include <QSqlDriver>
#include <QVariant>

#include <chrono>
#include <map>

#include <dlfcn.h>
#include <ibase.h>

Q_LOGGING_CATEGORY(lcLockWait, "dispatcher.lockwait")

// How often the watchdog looks for a waiting statement once the limit passed,
// and how long a statement must have run to be cancelled.
constexpr int kPollMs = 50;

namespace {
std::atomic<int> g_limitMs{10000};

// Connections with a running statement, and since when.
std::mutex g_runningLock;
std::map<const QSqlDriver*, std::chrono::steady_clock::time_point> g_running;

// A statement running on the connection for at least `ms`.
bool runningFor(const QSqlDriver* driver, int ms)
{
    std::lock_guard<std::mutex> l(g_runningLock);
    const auto it = g_running.find(driver);
    return it != g_running.end() && std::chrono::steady_clock::now() - it->second >= std::chrono::milliseconds(ms);
}

// fb_cancel_operation of the client library the Qt driver loaded; looked up
// rather than linked, so that the program loads and initialises the client
// library exactly as before (when the driver first needs it).
using CancelFn = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, ISC_USHORT);

CancelFn cancelFunction()
{
    static const CancelFn fn = [] {
        for (const char* lib : {"libfbclient.so.2", "libfbclient.so"}) {
            if (void* h = dlopen(lib, RTLD_NOW | RTLD_NOLOAD))
                return reinterpret_cast<CancelFn>(dlsym(h, "fb_cancel_operation"));
        }
        return CancelFn(nullptr);
    }();
    return fn;
}
} // namespace

TStatementScope::TStatementScope(const QSqlDriver* driver) : driver_(driver)
{
    std::lock_guard<std::mutex> l(g_runningLock);
    g_running[driver_] = std::chrono::steady_clock::now();
}

TStatementScope::~TStatementScope()
{
    std::lock_guard<std::mutex> l(g_runningLock);
    g_running.erase(driver_);
}

int TLockWait::DefaultLimit()
{
    return g_limitMs.load();
}

void TLockWait::SetDefaultLimit(int ms)
{
    g_limitMs.store(ms > 0 ? ms : 1);
}

QString TLockWait::Message()
{
    return QStringLiteral(" Места заняты на другом рабочем месте. Повторите попытку ");
}

QSqlError TLockWait::Error()
{
    return QSqlError(Message(), Message(), QSqlError::TransactionError);
}

TLockWait::TLockWait(const QSqlDatabase& db, int limitMs) : db_(db), limitMs_(limitMs)
{
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs_);
    // The driver's handle of the attachment (isc_db_handle).
    const QVariant h = db_.isOpen() ? db_.driver()->handle() : QVariant();
    if (h.isValid() && h.metaType().sizeOf() == int(sizeof(isc_db_handle)))
        handle_ = *static_cast<const isc_db_handle*>(h.constData());
    if (handle_ != 0 && cancelFunction())
        watchdog_ = std::thread(&TLockWait::watch, this);
    else if (db_.isOpen())
        qCWarning(lcLockWait) << "no bound on lock waits on" << db_.connectionName();
}

TLockWait::~TLockWait()
{
    {
        std::lock_guard<std::mutex> l(m_);
        done_ = true;
    }
    cv_.notify_all();
    if (watchdog_.joinable())
        watchdog_.join();

}

void TLockWait::Rearm()
{
    std::lock_guard<std::mutex> l(m_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs_);
}

void TLockWait::watch()
{
    const QSqlDriver* driver = db_.driver();
    std::unique_lock<std::mutex> l(m_);
    while (!done_) {
        const auto deadline = deadline_;
        if (cv_.wait_until(l, deadline, [this, deadline] { return done_ || deadline_ != deadline; }))
            continue;
        // The limit passed: the transaction is to be rolled back. Cancel the
        // statement that is waiting now, or the next one that waits.
        expired_.store(true);
        while (!done_) {
            if (runningFor(driver, kPollMs)) {
                ISC_STATUS_ARRAY status;
                isc_db_handle h = handle_;
                cancelFunction()(status, &h, fb_cancel_raise);
                qCWarning(lcLockWait) << "a statement waited longer than" << limitMs_ << "ms on"
                                      << db_.connectionName() << "and was cancelled";
                // Not twice for the same statement.
                cv_.wait_for(l, std::chrono::milliseconds(10 * kPollMs), [this] { return done_; });
            }
            cv_.wait_for(l, std::chrono::milliseconds(kPollMs), [this] { return done_; });
        }
        return;
    }
}
