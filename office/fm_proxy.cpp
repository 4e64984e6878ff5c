/*
 * Builds the proxy chooser: a form with the date, carrier and route shown but disabled, and a grid
 * of owners read from the L_PROXY procedure of the reports database. The constructor opens the
 * reports connection when it was closed and records that in wasConnected_, so the destructor
 * closes it only in that case. Enter in the search field re-reads the list with the text as a name
 * fragment. Enter or a double click in the grid stores the row's RPROXY and RNAME in picked_ and
 * accepts the dialog, and PickProxy then returns that pick.
 */
#include "office/fm_proxy.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/table_model.h"

TFmProxy::TFmProxy(TDmSt& dm, int carrierCode, int routeCode, const QDate& date, QWidget* parent)
    : TFmBase(parent), dm_(dm), carrierCode_(carrierCode), routeCode_(routeCode), date_(date)
{
    setObjectName(QStringLiteral("FmProxy"));
    setWindowTitle(QStringLiteral("Наличие доверенности"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    DtDate = new TDateField(date, this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    EdCarrier = new QLineEdit(this);
    EdCarrier->setObjectName(QStringLiteral("EdCarrier"));
    EdRoute = new QLineEdit(this);
    EdRoute->setObjectName(QStringLiteral("EdRoute"));
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setMaxLength(100);
    EdSearch->setStatusTip(QStringLiteral("Для поиска укажите информацию и нажмите Enter"));
    form->addRow(QStringLiteral("Дата"), DtDate);
    form->addRow(QStringLiteral("Перевозчик"), EdCarrier);
    form->addRow(QStringLiteral("Маршрут"), EdRoute);
    form->addRow(QStringLiteral("Владелец"), EdSearch);
    // Only RNAME is shown, but Choose also reads RPROXY from the same rows, so the result set must
    // carry both columns.
    list_ = new TTableModel({{QStringLiteral("Владелец"), QStringLiteral("RNAME")}}, this);
    DBGProxy = MakePickGrid(this, "DBGProxy", list_, QStringLiteral("DblClick/Enter - Выбор"));
    outer->addWidget(DBGProxy, 1);
    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    connect(DBGProxy, &QTableView::doubleClicked, this, [this] { Choose(); });

    // A code below 1 leaves its field empty; a name is looked up through the data module only for
    // a real code.
    if (carrierCode >= 1)
        EdCarrier->setText(dm_.CarrierNameByCode(carrierCode).trimmed());
    if (routeCode >= 1)
        EdRoute->setText(dm_.RouteNameByNumber(routeCode).trimmed());
    // These fields only show what the list is limited to; the query uses the codes and date held
    // in the members, never the field contents.
    for (QWidget* w : {static_cast<QWidget*>(DtDate), static_cast<QWidget*>(EdCarrier),
                       static_cast<QWidget*>(EdRoute)})
        w->setEnabled(false);

    // Recorded before connecting, so the destructor can tell whether this screen opened the
    // connection. When the connect fails, the error is shown and LoadProxies finds the database
    // closed and shows an empty list.
    wasConnected_ = dm_.DbReport().isOpen();
    if (!wasConnected_) {
        QSqlError err;
        if (!dm_.ConnectReportBase(&err))
            Messages::Show(errorText(err), this);
    }
    resize(520, 420);
    LoadProxies();
    EdSearch->setFocus(Qt::OtherFocusReason);
}

TFmProxy::~TFmProxy()
{
    if (!wasConnected_ && dm_.DbReport().isOpen())
        dm_.DisconnectReportBase();
}

TPick TFmProxy::PickProxy(TDmSt& dm, int carrierCode, int routeCode, const QDate& date, QWidget* parent)
{
    // exec runs a modal event loop; picked_ keeps its default value unless Choose ran before the
    // dialog closed.
    TFmProxy fm(dm, carrierCode, routeCode, date, parent);
    fm.exec();
    return fm.Picked();
}

bool TFmProxy::LoadProxies()
{
    DataTable rows;
    bool ok = false;
    // With the database closed, rows stays empty and ok stays false, but the model is still given
    // the empty table below, so an old list never remains.
    if (dm_.DbReport().isOpen()) {
        // The two codes are formatted into the text, while the date and the search pattern are
        // bound. Carrier 5 and route 12 give SELECT * FROM L_PROXY(5,12,CAST(? AS DATE)).
        QString sql = QStringLiteral("SELECT * FROM L_PROXY(%1,%2,CAST(? AS DATE))\n").arg(carrierCode_).arg(routeCode_);
        QVariantList binds{date_};
        // The text is lowered and compared with LOWER(RNAME), so letter case is ignored: "Иван"
        // becomes the pattern "%иван%".
        const QString text = EdSearch->text().trimmed().toLower();
        if (!text.isEmpty()) {
            sql += QStringLiteral("WHERE LOWER(RNAME) LIKE CAST(? AS VARCHAR(200))\n");
            binds << QLatin1Char('%') + text + QLatin1Char('%');
        }
        sql += QStringLiteral("ORDER BY RNAME");
        QSqlQuery q(dm_.DbRReportTr());
        q.setForwardOnly(true);
        QSqlError err;
        ok = ::exec(q, sql, binds, &err);
        if (ok)
            rows = DataTable::fromQuery(q);
        else
            Messages::Show(errorText(err), this);
    }
    list_->setRows(rows);
    // Selecting the first row lets Enter in the grid choose it at once.
    if (list_->rowCount() > 0)
        DBGProxy->setCurrentIndex(list_->index(0, 0));
    return ok;
}

void TFmProxy::Choose()
{
    // With no current index the row is -1; that and an index past the end do nothing.
    const int r = DBGProxy->currentIndex().row();
    if (r < 0 || r >= list_->rowCount())
        return;
    picked_ = TPick{list_->value(r, QStringLiteral("RPROXY")).toInt(),
                    list_->value(r, QStringLiteral("RNAME")).toString().trimmed()};
    accept();
}

bool TFmProxy::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Focus moves to the grid only when rows were found, so a second Enter there chooses the first
    // row.
    if (target == EdSearch) {
        LoadProxies();
        if (list_->rowCount() > 0)
            DBGProxy->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (target == DBGProxy) {
        Choose();
        return true;
    }
    // Other targets are left to the base form's handling.
    return false;
}
