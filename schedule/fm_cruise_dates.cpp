// The trip schedule: date lists, grouping panel, edits of the trip, keys.
#include "schedule/fm_cruise.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/procedures.h"
#include "db/row_editor.h"
#include "db/sql.h"
#include "schedule/record_model.h"
#include "ui/common/dialogs.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/pickers.h"

namespace {

// Only Shift, Ctrl, Alt or Meta make a key not plain; the keypad flag is ignored, so numpad Enter
// and the number-pad function keys count the same as the main keys, and Shift+F5 and the like fall
// through to the default handling.
bool plain(const QKeyEvent* e) { return !(e->modifiers() & ~Qt::KeypadModifier); }
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Shared by AddListDate and AddDopDate, both for the local duplicate check and for an insert that
// found the date already stored.
const QString kDatePresent = QStringLiteral(" Дата присутствует ");
// Shown by postTrip when the row editor reports a Conflict.
const QString kConflict =
    QStringLiteral(" Информация изменена на другом рабочем месте. Проверьте данные и повторите ");

// Runs `work` in one short transaction on the short-write connection and
// commits; shows the database's message and rolls back on failure.
bool writeShort(TDmSt& dm, QWidget* parent, const std::function<bool(QSqlError*)>& work)
{
    // The work lambda fills err. When work succeeded but commit failed, err stays invalid, so the
    // transaction's own error is shown instead.
    QSqlError err;
    Transaction tx(dm.DbFastTrans());
    // The || short-circuits, so commit is only tried after work returned true; the lambdas run
    // their statements on DbFastTrans so that they fall inside tx.
    if (!work(&err) || !tx.commit()) {
        Messages::Show(errorText(err.isValid() ? err : tx.lastError()), parent);
        return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ building

void TFmCruise::buildGrouping(QBoxLayout* into)
{
    // Parented to the trip page and hidden at the end of this method; ShowGrouping(true) is what
    // shows it and loads both group lists.
    GbGroup = new QGroupBox(TsCruise);
    GbGroup->setObjectName(QStringLiteral("GbGroup"));
    auto* v = new QVBoxLayout(GbGroup);
    PcGroup = new QTabWidget(GbGroup);
    PcGroup->setObjectName(QStringLiteral("PcGroup"));
    v->addWidget(PcGroup);

    auto* carriers = new QWidget(PcGroup);
    auto* cv = new QVBoxLayout(carriers);
    EdFindCarrier = new QLineEdit(carriers);
    EdFindCarrier->setObjectName(QStringLiteral("EdFindCarrier"));
    EdFindCarrier->setStatusTip(QStringLiteral("Укажите информацию для поиска и нажмите Enter"));
    // The carrier list is keyed by RCARRIER and shows one stretched column of carrier names; it is
    // filled by LoadCarrierGroups.
    grCarrier_ = new TRecordModel(QStringLiteral("RCARRIER"), {{QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")}},
                                  this);
    DBGGrCarrier = MakeGrid(carriers, "DBGGrCarrier", QStringLiteral("DblClick-Отбор "), grCarrier_);
    DBGGrCarrier->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ChCarrier = new QCheckBox(QStringLiteral("Перевозчики"), carriers);
    ChCarrier->setObjectName(QStringLiteral("ChCarrier"));
    ChCarrier->setStatusTip(
        QStringLiteral("При установке данного признака информация будет группироваться по перевозчикам"));
    cv->addWidget(EdFindCarrier);
    cv->addWidget(DBGGrCarrier, 1);
    cv->addWidget(ChCarrier);
    PcGroup->addTab(carriers, QStringLiteral("Перевозчики"));

    auto* last = new QWidget(PcGroup);
    auto* lv = new QVBoxLayout(last);
    grStLast_ = new TRecordModel(QStringLiteral("RLAST"),
                                 {{QStringLiteral("Станция назначения"), QStringLiteral("NAMESTATION")}}, this);
    DBGGrStLast = MakeGrid(last, "DBGGrStLast", QStringLiteral("DblClick-Отбор F5-Сортировка по наименованию"),
                           grStLast_);
    DBGGrStLast->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ChStLast = new QCheckBox(QStringLiteral("Станции назначения"), last);
    ChStLast->setObjectName(QStringLiteral("ChStLast"));
    lv->addWidget(DBGGrStLast, 1);
    lv->addWidget(ChStLast);
    PcGroup->addTab(last, QStringLiteral("Ст назначения"));
    GbGroup->hide();
    into->addWidget(GbGroup, 1);

    // A double click reloads the group list itself; the trips follow only when the box of that tab
    // is ticked.
    connect(DBGGrCarrier, &QAbstractItemView::doubleClicked, this, [this] { LoadCarrierGroups(); });
    connect(DBGGrStLast, &QAbstractItemView::doubleClicked, this, [this] { LoadLastStationGroups(); });
    // clicked fires only on a user's tick, not on setChecked, so ShowGrouping and Ctrl+E can
    // untick the boxes without starting a reload here.
    connect(ChCarrier, &QCheckBox::clicked, this, [this] { LoadTrips(0); });
    connect(ChStLast, &QCheckBox::clicked, this, [this] { LoadTrips(0); });
    // Moving through a group list refilters the trips only while its box is ticked. The loaders
    // block this signal while they refill, so a reload does not also trigger a LoadTrips per row.
    connect(DBGGrCarrier->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (ChCarrier->isChecked())
            LoadTrips(0);
    });
    connect(DBGGrStLast->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (ChStLast->isChecked())
            LoadTrips(0);
    });
}

void TFmCruise::buildDates(QBoxLayout* into)
{
    GbDat = new QGroupBox(QStringLiteral("Даты"), TsCruise);
    GbDat->setObjectName(QStringLiteral("GbDat"));
    auto* v = new QVBoxLayout(GbDat);
    DtDat = new TDateField(QDate::currentDate(), GbDat);
    DtDat->setObjectName(QStringLiteral("DtDat"));
    DtDat->setStatusTip(QStringLiteral("F5-Добавить дату F6-Получить информацию"));
    LbDat = new QListWidget(GbDat);
    LbDat->setObjectName(QStringLiteral("LbDat"));
    LbDat->setStatusTip(QStringLiteral("По указанным датам F2-Удалить все F3-Удалить текущую F4-Обновить "
                                       "F6-Получить информацию Space - Удалить/Снять Отметку "));
    // Both date grids read CRUISE_DOP and differ only in title; the column formatter turns DAT_INF
    // into dd.MM.yyyy text.
    const auto dopModel = [this](const QString& title) {
        return new TRecordModel(QStringLiteral("CRUISE_DOP"),
                                {{title, QStringLiteral("DAT_INF"),
                                  [](const TRecordModel& m, int r) {
                                      return m.value(r, "DAT_INF").toDate().toString(QStringLiteral("dd.MM.yyyy"));
                                  }}},
                                this);
    };
    // Kind 1 (cancelled) uses noDat_ and DBGNoDat; dopModel and dopGrid send every other kind to
    // the additional-date pair.
    noDat_ = dopModel(QStringLiteral("Отменен"));
    addDat_ = dopModel(QStringLiteral("Дополнительно"));
    DBGNoDat = MakeGrid(GbDat, "DBGNoDat",
                        QStringLiteral("Информация о датах , по которым отменен рейс F7-Добавить F8-Удалить "
                                       "F9-Удалить все"),
                        noDat_);
    DBGAddDat = MakeGrid(GbDat, "DBGAddDat",
                         QStringLiteral("Информация о датах , по которым будет ходить дополнительный  рейс "
                                        "F7-Добавить F8-Удалить F9-Удалить все"),
                         addDat_);
    for (QTableView* g : {DBGNoDat, DBGAddDat})
        g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(DtDat);
    v->addWidget(LbDat, 1);
    v->addWidget(DBGNoDat, 1);
    v->addWidget(DBGAddDat, 1);
    into->addWidget(GbDat, 2);
    // The date picker and the code-10 list start disabled; while disabled, AddListDate,
    // ReloadDateList and WriteDateList do nothing.
    enableDateList(false);
}

// ---------------------------------------------------------------- grouping

void TFmCruise::ShowGrouping(bool on)
{
    if (on) {
        GbGroup->show();
        LoadCarrierGroups();
        LoadLastStationGroups();
        return;
    }
    GbGroup->hide();
    // Read before unticking, so that the trips are reloaded only when a group filter had actually
    // narrowed them; setChecked here does not fire the clicked connections.
    const bool filtered = ChCarrier->isChecked() || ChStLast->isChecked();
    ChCarrier->setChecked(false);
    ChStLast->setChecked(false);
    if (filtered)
        LoadTrips(0);
}

void TFmCruise::LoadCarrierGroups()
{
    // The search text is lowercased and matched anywhere in the lowercased name: "авто" is bound
    // as '%авто%'. An empty box lists every carrier.
    QString sql = QStringLiteral("SELECT DISTINCT RCARRIER,RNCARRIER FROM INF_CRUISE\n");
    QVariantList binds;
    const QString fragment = EdFindCarrier->text().trimmed().toLower();
    if (!fragment.isEmpty()) {
        sql += QStringLiteral("WHERE Lower(RNCARRIER) LIKE CAST(? AS VARCHAR(120))\n");
        binds << QLatin1Char('%') + fragment + QLatin1Char('%');
    }
    sql += QStringLiteral("ORDER BY RNCARRIER");
    QSqlError err;
    // Blocks currentRowChanged for the reload and for choosing the first row, so LoadTrips runs at
    // most once, at the end, and only when ChCarrier is ticked.
    const QSignalBlocker block(DBGGrCarrier->selectionModel());
    if (!grCarrier_->load(dm_.DBTrans(), sql, binds, &err))
        Messages::Show(errorText(err), this);
    if (grCarrier_->rowCount() > 0)
        DBGGrCarrier->setCurrentIndex(grCarrier_->index(0, 0));
    if (ChCarrier->isChecked())
        LoadTrips(0);
}

// byName comes from F5 on the station grid: it sorts by the joined name (ORDER BY 2) instead of
// the station key (ORDER BY 1), unticks the filter first, and then always reloads the trips.
void TFmCruise::LoadLastStationGroups(bool byName)
{
    if (byName && ChStLast->isChecked())
        ChStLast->setChecked(false);
    QSqlError err;
    const QSignalBlocker block(DBGGrStLast->selectionModel());
    // The LEFT JOIN keeps destinations that have no STATION row; their name is null.
    if (!grStLast_->load(dm_.DBTrans(),
                         QStringLiteral("SELECT DISTINCT I.RLAST, S.NAME AS NAMESTATION FROM INF_CRUISE I\n"
                                        "LEFT JOIN STATION S ON S.STATION = I.RLAST\n")
                             + (byName ? QStringLiteral("ORDER BY 2") : QStringLiteral("ORDER BY 1")),
                         {}, &err))
        Messages::Show(errorText(err), this);
    if (grStLast_->rowCount() > 0)
        DBGGrStLast->setCurrentIndex(grStLast_->index(0, 0));
    if (byName)
        LoadTrips(0);
}

// ------------------------------------------------------------- trip edits

bool TFmCruise::postTrip(const QString& column, const QVariant& value)
{
    // Without a current trip nothing is written and false is returned.
    const int r = CurrentRow();
    if (r < 0)
        return false;
    // The editor always covers these three columns. The trips model holds them with an R prefix,
    // so RBUS, RBAGGAGE_FIX and RPERIOD are passed as the values the row had when it was read. The
    // column argument must be one of the three.
    static const QStringList columns = {QStringLiteral("BUS"), QStringLiteral("BAGGAGE_FIX"),
                                        QStringLiteral("PERIOD")};
    TRowEditor ed(QStringLiteral("CRUISE"), QStringLiteral("CRUISE"), columns);
    QVariantList read;
    for (const QString& c : columns)
        read << trips_->value(r, QLatin1Char('R') + c);
    const int trip = trips_->key(r);
    ed.load(trip, read);
    ed.set(column, value);
    QSqlError err;
    // Written on the DbWrTrans connection, not the short-write one used by writeShort.
    const TRowEditor::Save result = ed.save(dm_.DbWrTrans(), &err);
    // Only Done and Unchanged return true. A Conflict reloads the row and the detail panes so the
    // other workstation's values are seen before a retry. Failed leaves the grid as it was.
    switch (result) {
    case TRowEditor::Save::Done:
    case TRowEditor::Save::Unchanged:
        reloadRow(trip);
        return true;
    case TRowEditor::Save::Conflict:
        Messages::Show(kConflict, this);
        reloadRow(trip);
        ShowTripDetails();
        return false;
    case TRowEditor::Save::Failed:
        Messages::Show(errorText(err), this);
        return false;
    }
    return false;
}

void TFmCruise::SetBus()
{
    if (CurrentRow() < 0)
        return;
    // Checked before Pick so that a missing bus book gives a message instead of an empty choice.
    if (!HasPicker(TBook::Bus)) {
        Messages::Show(QStringLiteral(" Справочник автобусов пока недоступен "), this);
        return;
    }
    // An empty TPick means the choice was cancelled, and then nothing is written.
    const TPick bus = Pick(TBook::Bus, dm_, this);
    if (bus)
        postTrip(QStringLiteral("BUS"), bus.key);
}

void TFmCruise::ClearBus()
{
    const int r = CurrentRow();
    // Both a null and a zero bus mean no bus, so nothing is asked then; otherwise a confirmed
    // clear writes NULL.
    if (r < 0 || trips_->value(r, "RBUS").isNull() || trips_->value(r, "RBUS").toInt() == 0)
        return;
    if (Messages::Ask(QStringLiteral("Информация об автобусе будет удалена "), false, this))
        postTrip(QStringLiteral("BUS"), QVariant());
}

void TFmCruise::OpenRoute()
{
    if (CurrentRow() < 0)
        return;
    Messages::Show(QStringLiteral(" Справочник маршрутов пока недоступен "), this);
}

void TFmCruise::ToggleBaggageFix()
{
    const int r = CurrentRow();
    if (r < 0)
        return;
    // Only a trimmed "T" counts as fixed, so null, blank or any other value toggles to "T".
    const bool fixed = trips_->text(r, "RBAGGAGE_FIX").trimmed() == QLatin1String("T");
    postTrip(QStringLiteral("BAGGAGE_FIX"), fixed ? QStringLiteral("F") : QStringLiteral("T"));
}

void TFmCruise::ClearBase()
{
    if (!Messages::Ask(QStringLiteral(" Очистить базу "), false, this))
        return;
    int removed = 0;
    // The clearing and its log row run in one transaction, and commit is only tried when both
    // succeeded. KOL is the row count the procedure returned; StaffId and the count are integers
    // spliced into the text.
    const bool ok = writeShort(dm_, this, [&](QSqlError* err) {
        const std::optional<int> n = proc::ClearInf(dm_.DbFastTrans(), err);
        if (!n)
            return false;
        removed = *n;
        // Who cleared the schedule and when stays on record.
        return execOn(dm_.DbFastTrans(),
                      QStringLiteral("INSERT INTO CLEAR_INF_LOG (CASHIER, KOL) VALUES (%1, %2)")
                          .arg(dm_.StaffId)
                          .arg(removed),
                      {}, err);
    });
    if (ok)
        LoadTrips(0);
}

// ------------------------------------------------------- the code-10 list

void TFmCruise::enableDateList(bool on)
{
    DtDat->setEnabled(on);
    LbDat->setEnabled(on);
}

void TFmCruise::fillDateList(const QString& period)
{
    LbDat->clear();
    // A blank period leaves the list empty with no current row.
    if (period.trimmed().isEmpty())
        return;
    // PERIOD holds the dates joined by '#': "X#Y" gives two rows, each trimmed.
    for (const QString& part : period.split(QLatin1Char('#')))
        LbDat->addItem(part.trimmed());
    // The first date becomes current so that Space and F3 have a target straight away.
    LbDat->setCurrentRow(0);
}

QStringList TFmCruise::DateListEntries() const
{
    QStringList out;
    for (int i = 0; i < LbDat->count(); ++i)
        out << LbDat->item(i)->text();
    return out;
}

void TFmCruise::AddListDate(const QDate& date)
{
    if (!LbDat->isEnabled() || !date.isValid())
        return;
    const QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    for (int i = 0; i < LbDat->count(); ++i) {
        // Only the first 10 characters are compared, so a date already marked with " *" still
        // counts as present.
        if (LbDat->item(i)->text().left(10) == text) {
            Messages::Show(kDatePresent, this);
            return;
        }
    }
    // New dates go to the end unsorted and become current.
    LbDat->addItem(text);
    LbDat->setCurrentRow(LbDat->count() - 1);
}

void TFmCruise::ReloadDateList()
{
    const int r = CurrentRow();
    if (r >= 0 && LbDat->isEnabled())
        fillDateList(trips_->text(r, "RPERIOD"));
}

void TFmCruise::ToggleListMark()
{
    QListWidgetItem* item = LbDat->currentItem();
    if (!item)
        return;
    const QString t = item->text();
    // A mark is the " *" suffix, and unmarking cuts back to the first 10 characters. Marked
    // entries are longer than 10, so WriteDateList drops them: marking deletes the date on write.
    item->setText(t.endsWith(QStringLiteral(" *")) ? t.left(10) : t + QStringLiteral(" *"));
    // Stepping to the next row lets repeated Space mark a run of dates; the last row stays
    // current.
    if (LbDat->currentRow() + 1 < LbDat->count())
        LbDat->setCurrentRow(LbDat->currentRow() + 1);
}

void TFmCruise::ClearDateList()
{
    if (LbDat->count() > 0 && Messages::Ask(QStringLiteral(" Информация будет удалена "), false, this))
        LbDat->clear();
}

void TFmCruise::DeleteListDate()
{
    if (!LbDat->currentItem())
        return;
    if (Messages::Ask(QStringLiteral(" Текущая дата будет удалена "), false, this))
        delete LbDat->takeItem(LbDat->currentRow());
}

void TFmCruise::WriteDateList()
{
    if (CurrentRow() < 0 || !LbDat->isEnabled())
        return;
    if (!Messages::Ask(QStringLiteral(" Записать информацию в базу "), false, this))
        return;
    QStringList dates;
    for (const QString& t : DateListEntries())
        if (t.size() == 10)
            dates << t;
    const QString period = dates.join(QLatin1Char('#'));
    postTrip(QStringLiteral("PERIOD"), period.isEmpty() ? QVariant() : QVariant(period));
    // Refills from the row postTrip reloaded, so after a Conflict or a failed write the list shows
    // what the row now holds and the unsaved edits are gone.
    ReloadDateList();
}

// ------------------------------------------- cancelled and additional dates

TRecordModel* TFmCruise::dopModel(int kind) const { return kind == 1 ? noDat_ : addDat_; }
QTableView* TFmCruise::dopGrid(int kind) const { return kind == 1 ? DBGNoDat : DBGAddDat; }

void TFmCruise::LoadDopDates()
{
    // With no current trip both date grids are emptied instead of queried.
    const int trip = CurrentTrip();
    for (int kind : {1, 3}) {
        if (trip == 0) {
            dopModel(kind)->clear();
            continue;
        }
        QSqlError err;
        if (!dopModel(kind)->load(dm_.DBTrans(),
                                  QStringLiteral("SELECT * FROM CRUISE_DOP\nWHERE (CRUISE = %1) AND (KOD = %2)\n"
                                                 "ORDER BY DAT_INF")
                                      .arg(sqlKey(trip))
                                      .arg(kind),
                                  {}, &err))
            Messages::Show(errorText(err), this);
        // The first date becomes current so that F8 without a chosen row acts on it.
        if (dopModel(kind)->rowCount() > 0)
            dopGrid(kind)->setCurrentIndex(dopModel(kind)->index(0, 0));
    }
}

void TFmCruise::AddDopDate(int kind, const QDate& date)
{
    const int trip = CurrentTrip();
    if (trip == 0 || !date.isValid())
        return;
    // The loaded rows are checked first, so a date already shown gives the message without
    // touching the database.
    TRecordModel* m = dopModel(kind);
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->value(r, "DAT_INF").toDate() == date) {
            Messages::Show(kDatePresent, this);
            return;
        }
    }
    int added = 0;
    const bool ok = writeShort(dm_, this, [&](QSqlError* err) {
        // Another workstation may have put the date in since the list was read.
        QSqlQuery q(dm_.DbFastTrans());
        // The insert selects from Firebird's one-row RDB$DATABASE and is guarded by NOT EXISTS, so
        // it adds at most one row; the date is bound twice for the two placeholders.
        if (!::exec(q,
                  QStringLiteral("INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF)\n"
                                 "SELECT %1, %2, CAST(? AS DATE) FROM RDB$DATABASE\n"
                                 "WHERE NOT EXISTS (SELECT 1 FROM CRUISE_DOP WHERE (CRUISE = %1) AND (KOD = %2) "
                                 "AND (DAT_INF = CAST(? AS DATE)))")
                      .arg(sqlKey(trip))
                      .arg(kind),
                  QVariantList{date, date}, err))
            return false;
        added = q.numRowsAffected();
        return true;
    });
    // No affected row means the date was stored meanwhile, which gets the same message. The grids
    // are reloaded in every case.
    if (ok && added == 0)
        Messages::Show(kDatePresent, this);
    LoadDopDates();
}

void TFmCruise::DeleteDopDate(int kind)
{
    TRecordModel* m = dopModel(kind);
    const QModelIndex i = dopGrid(kind)->currentIndex();
    if (m->rowCount() == 0)
        return;
    // The key is read before asking; without a valid current index the first row is used. The
    // delete goes by that row's CRUISE_DOP key.
    const int key = m->key(i.isValid() ? i.row() : 0);
    if (!Messages::Ask(QStringLiteral(" Информация о дате будет удалена "), false, this))
        return;
    writeShort(dm_, this, [&](QSqlError* err) {
        return execOn(dm_.DbFastTrans(), QStringLiteral("DELETE FROM CRUISE_DOP\nWHERE CRUISE_DOP = ") + sqlKey(key),
                      {}, err);
    });
    // Reloaded whether or not the delete succeeded, so the grid matches the database.
    LoadDopDates();
}

void TFmCruise::DeleteAllDopDates(int kind)
{
    const int trip = CurrentTrip();
    if (trip == 0 || dopModel(kind)->rowCount() == 0)
        return;
    if (!Messages::Ask(QStringLiteral(" Информация о всех датах будет удалена "), false, this))
        return;
    writeShort(dm_, this, [&](QSqlError* err) {
        // Only the dates of this kind for this trip are removed; the other grid is untouched.
        return execOn(dm_.DbFastTrans(),
                      QStringLiteral("DELETE FROM CRUISE_DOP\nWHERE (CRUISE = %1) AND (KOD = %2)")
                          .arg(sqlKey(trip))
                          .arg(kind),
                      {}, err);
    });
    LoadDopDates();
}

// -------------------------------------------------------------------- keys

bool TFmCruise::gridKey(QTableView* grid, QKeyEvent* e)
{
    // Any grid other than DBGNoDat is taken as the additional-date grid, kind 3.
    const int kind = grid == DBGNoDat ? 1 : 3;
    switch (e->key()) {
    case Qt::Key_F7: {
        // The asked date starts at today. F7 is consumed even when the dialog is cancelled.
        QDate d = QDate::currentDate();
        if (AskDate(d, this))
            AddDopDate(kind, d);
        return true;
    }
    case Qt::Key_F8: DeleteDopDate(kind); return true;
    case Qt::Key_F9: DeleteAllDopDates(kind); return true;
    default: return false;
    }
}

bool TFmCruise::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+E is handled before the plain() check, because plain() rejects Ctrl. Returning true
    // consumes the key; false leaves it to the default handling.
    if (mods == Qt::ControlModifier && key == Qt::Key_E) {
        if (target == DBGCruise)
            ExportTrips();
        else if (target == DBGGrCarrier || target == DBGGrStLast) {
            // Exporting the carrier list unticks the carrier filter and reloads the unfiltered
            // trips; the station list export changes no filter.
            ExportGridToSpreadsheet(*static_cast<QTableView*>(target), dm_.Config().pdfDir);
            if (target == DBGGrCarrier && ChCarrier->isChecked()) {
                ChCarrier->setChecked(false);
                LoadTrips(0);
            }
        } else {
            return false;
        }
        return true;
    }
    if (!plain(e))
        return false;

    // Enter in the route box reloads the trips by its text and moves focus to the trip grid.
    if (target == EdRoute && isEnter(e)) {
        LoadTrips(0);
        DBGCruise->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (target == DBGCruise) {
        switch (key) {
        case Qt::Key_F1:
            PcCruise->setCurrentWidget(TsTime);
            return true;
        case Qt::Key_F7: {
            QTime t;
            if (AskTime(t, this))
                FindByTime(t);
            return true;
        }
        case Qt::Key_F8:
            Messages::Show(QStringLiteral(" Печать тарифов рейса пока недоступна "), this);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // As in every picker, Enter chooses like a double click.
            PickCurrent();
            return true;
        default: return false;
        }
    }
    // Index 1 first sends focus to the date picker so a date can be chosen; any other index
    // applies the choice at once.
    if (target == CbTariff && isEnter(e)) {
        if (CbTariff->currentIndex() == 1)
            DtTariff->setFocus(Qt::OtherFocusReason);
        else
            TariffDateChosen();
        return true;
    }
    if (target == DtTariff) {
        if (isEnter(e)) {
            TariffDateChosen();
            return true;
        }
        if (key == Qt::Key_F1) {
            AskInSeason();
            return true;
        }
        return false;
    }
    if (target == DtDat) {
        if (key == Qt::Key_F5) {
            AddListDate(DtDat->date());
            return true;
        }
        if (key == Qt::Key_F6) {
            ReloadDateList();
            return true;
        }
        return false;
    }
    if (target == LbDat) {
        switch (key) {
        case Qt::Key_Space: ToggleListMark(); return true;
        case Qt::Key_F2: ClearDateList(); return true;
        case Qt::Key_F3: DeleteListDate(); return true;
        case Qt::Key_F4: WriteDateList(); return true;
        case Qt::Key_F6: ReloadDateList(); return true;
        default: return false;
        }
    }
    if (target == DBGNoDat || target == DBGAddDat)
        return gridKey(static_cast<QTableView*>(target), e);
    // Enter only moves focus to the carrier grid, and only when it has rows; the key is consumed
    // either way.
    if (target == EdFindCarrier && isEnter(e)) {
        if (grCarrier_->rowCount() > 0)
            DBGGrCarrier->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // F5 on the station grid sorts the destinations by name and reloads the trips unfiltered.
    if (target == DBGGrStLast && key == Qt::Key_F5) {
        LoadLastStationGroups(true);
        return true;
    }
    return false;
}
