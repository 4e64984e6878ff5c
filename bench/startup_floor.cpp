// The floor of the start-up benchmark (bench_startup.cpp): the least a Qt
// Widgets program on our database can do before its first window is seen.
// It attaches once to the embedded database named on its command line
// (through the same Qt driver as the workstation), shows an empty maximised
// window, prints "login form shown" on stdout as soon as that window has
// been painted the first time (with the processor time used so far,
// "cpu_ms=..."), and ends with 0. The workstation prints the
// same line at the same moment of its own first window when started with
// DISPATCHER_EXIT_AT_LOGIN=1 (app/program/main.cpp).
//
//   startup_floor /path/to/station.fdb
#include <QApplication>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

// Calls `then` once, on the turn of the event loop after the first paint of
// the widget it watches.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> then) : then_(std::move(then)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_floor DATABASE\n");
        return 2;
    }
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("floor"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(db.lastError().text()));
            return 1;
        }
        QWidget window;
        window.setWindowTitle(QStringLiteral("floor"));
        FirstPaint shown(&window, [] {
            rusage used{};
            getrusage(RUSAGE_SELF, &used);
            std::printf("login form shown cpu_ms=%.1f\n",
                        (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3
                            + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        window.showMaximized();
        rc = app.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return rc;
}
