// The current schedule's remote mode: the same list and panes on another
// station's database, through the data module's station connection pointed
// at it, and back home.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/stations.h"
#include "db/sql.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/fm_cruise_day.h"
#include "ui/common/pickers.h"

namespace {

const QString kConnect = QStringLiteral("Подключиться к удаленной станции");
const QString kDisconnect = QStringLiteral("Отключиться от удаленной станции");

} // namespace

void TFmCruise_Day::showMessageMenu(const QPoint& at)
{
    QMenu menu(EdMessage);
    QAction* connectAction = menu.addAction(kConnect);
    QAction* disconnectAction = menu.addAction(kDisconnect);
    // Disconnect is enabled only while remoteCode_ holds a station.
    disconnectAction->setEnabled(remoteCode_ != 0);
    QAction* chosen = menu.exec(EdMessage->mapToGlobal(at));
    if (chosen == connectAction)
        ConnectRemote();
    else if (chosen == disconnectAction)
        DisconnectRemote();
}

// The pick lists and names read from the station now connected.
void TFmCruise_Day::reloadForStation()
{
    pane_->LoadPickLists();
    loadStationNames();
}

bool TFmCruise_Day::ConnectRemote()
{
    // The user confirms first, with the default answer being no, then picks a station. Cancelling
    // the pick or choosing the own station changes nothing.
    if (!Messages::Ask(kConnect + QLatin1Char(' '), false, this))
        return false;
    const TPick p = ::Pick(TBook::RemoteStation, dm_, this);
    if (p.key == 0)
        return false;
    if (IsOwnStation(dm_, p.key, p.detail)) {
        Messages::Show(QStringLiteral(" Указанная Вами автостанция является текущей "), this);
        return false;
    }
    // unsubscribe() runs before the station connection is switched. An exception thrown while
    // switching or reloading counts as a failed connection.
    unsubscribe();
    bool ok = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ok = dm_.SwitchStationBase(p.detail.trimmed());
        if (ok) {
            remoteCode_ = p.key;
            reloadForStation();
            // On success the pick lists come from the remote station and the day list stays empty
            // until a trip number is entered in EdNomerRem.
            dayList_->setRows({});
        }
    } catch (...) {
        ok = false;
    }
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        // On failure the home connection is restored, and the lists and day list are reloaded from
        // it before the message is shown.
        remoteCode_ = 0;
        dm_.RestoreStationBase();
        reloadForStation();
        LoadDayList();
        Messages::Show(QStringLiteral(" Ошибка при подключении к удаленной станции "), this);
        return false;
    }
    EdNomerRem->setEnabled(true);
    EdNomerRem->setFocus(Qt::OtherFocusReason);
    setMessage(p.text);
    return true;
}

void TFmCruise_Day::DisconnectRemote()
{
    if (remoteCode_ == 0)
        return;
    // Uses the same return steps as a failed connection, without the message.
    unsubscribe();
    remoteCode_ = 0;
    dm_.RestoreStationBase();
    reloadForStation();
    LoadDayList();
    setMessage(QString());
    EdNomerRem->clear();
    EdNomerRem->setEnabled(false);
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

void TFmCruise_Day::RemoteNumberEntered()
{
    const QString number = EdNomerRem->text().trimmed();
    if (number.isEmpty()) {
        Messages::Show(QStringLiteral("Не указан номер рейса "), this);
        return;
    }
    // The liveness probe runs only while connected to a remote station. A dead connection takes
    // the form home before the trip number is used.
    if (remoteCode_ != 0 && !remoteAlive()) {
        // The remote station is gone: back home, as after a failed connection.
        unsubscribe();
        remoteCode_ = 0;
        dm_.RestoreStationBase();
        reloadForStation();
        LoadDayList();
        setMessage(QString());
        EdNomerRem->clear();
        EdNomerRem->setEnabled(false);
        Messages::Show(QStringLiteral(" Ошибка при подключении к удаленной станции "), this);
        return;
    }
    LoadDayList(number);
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

bool TFmCruise_Day::remoteAlive()
{
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    // A query on RDB$DATABASE returns one row. Any error or an empty result counts as the station
    // being gone.
    return ::exec(q, QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next();
}
