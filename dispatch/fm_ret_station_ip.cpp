/*
 * Shows the stations that have a non-empty IP value in a pick grid and lets the user take one. The
 * choice can be made through the modal PickRemoteStation or by calling Choose directly. load fills
 * the model once in the constructor; each row keeps the STATION key as its key and the trimmed
 * KOD, NAME and IP as its cells. Choose checks the current row and copies it into picked_; accept
 * leaves picked_ as it is, while cancel resets it to an empty TPicked whose code is 0.
 */
#include "dispatch/fm_ret_station_ip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "ui/common/grid.h"
#include "ui/common/pick_list.h"

TFmRetStation_IP::TFmRetStation_IP(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmRetStation_IP"));
    setWindowTitle(QStringLiteral("Удаленные автостанции"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    DBTextStation = new QLabel(this);
    DBTextStation->setObjectName(QStringLiteral("DBTextStation"));
    outer->addWidget(DBTextStation);
    list_ = new TPickModel({QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("IP")}, this);
    DBGStation = MakeGrid(this, "DBGStation", QStringLiteral("Enter/DblClick - Выбор  Esc-Отказаться"), list_);
    outer->addWidget(DBGStation, 1);
    connect(DBGStation->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                // The label shows the STATION key of the current row; the row check guards against
                // an index left over from an older model.
                DBTextStation->setText(i.isValid() && i.row() < list_->rowCount()
                                           ? QString::number(list_->row(i.row()).key)
                                           : QString());
            });
    // A double click and Enter (in formKeyPress) share Choose; the dialog closes only when Choose
    // succeeds.
    connect(DBGStation, &QTableView::doubleClicked, this, [this] {
        if (Choose())
            accept();
    });
    load();
    DBGStation->setFocus(Qt::OtherFocusReason);
}

void TFmRetStation_IP::load()
{
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    // If the query fails, the error is shown and the list stays empty, so Choose returns false.
    if (!::exec(q, QStringLiteral("SELECT * FROM STATION\nWHERE (IP IS NOT NULL) AND (IP <> '')\nORDER BY NAME"),
                {}, &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    QVector<TPickModel::Row> rows;
    while (q.next()) {
        TPickModel::Row r;
        r.key = q.value(QStringLiteral("STATION")).toInt();
        // The order of the cells matches the headers. Choose reads the code from cell 0, the name
        // from cell 1 and the address from cell 2.
        r.cells = {q.value(QStringLiteral("KOD")).toString().trimmed(),
                   q.value(QStringLiteral("NAME")).toString().trimmed(),
                   q.value(QStringLiteral("IP")).toString().trimmed()};
        rows << r;
    }
    list_->setRows(std::move(rows));
    // Selecting row 0 lets Enter choose at once and fills the label.
    if (list_->rowCount() > 0)
        DBGStation->selectRow(0);
}

bool TFmRetStation_IP::Choose()
{
    const QModelIndex i = DBGStation->currentIndex();
    if (!i.isValid() || i.row() >= list_->rowCount())
        return false;
    const TPickModel::Row& r = list_->row(i.row());
    bool whole = false;
    // The trimmed KOD must parse as a whole number: "012" gives 12 and passes, "12A" fails. A
    // result of 0 is also refused, because a code of 0 means nothing was chosen.
    const int code = r.cells.value(0).toString().toInt(&whole);
    if (!whole || code == 0) {
        Messages::Show(QStringLiteral(" Код автостанции не является числом "), this);
        return false;
    }
    // picked_ is written only after the check passes, so a refused row leaves the earlier choice
    // in place.
    picked_.code = code;
    picked_.station = r.key;
    picked_.name = r.cells.value(1).toString();
    picked_.address = r.cells.value(2).toString();
    return true;
}

void TFmRetStation_IP::cancel()
{
    picked_ = TPicked{};
    reject();
}

bool TFmRetStation_IP::formKeyPress(QWidget* target, QKeyEvent* e)
{
    if (target == DBGStation && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (Choose())
            accept();
        // Enter is consumed even when Choose fails, so the dialog stays open after the message.
        return true;
    }
    return false;
}

TFmRetStation_IP::TPicked TFmRetStation_IP::PickRemoteStation(TDmSt& dm, QWidget* parent)
{
    TFmRetStation_IP fm(dm, parent);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    // Any result other than Accepted gives an empty TPicked with code 0.
    if (fm.exec() != QDialog::Accepted)
        return TPicked{};
    return fm.Picked();
}
