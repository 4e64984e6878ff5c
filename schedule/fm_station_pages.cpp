// The pages of the station reference book that hang on the current station:
// trip types, groups, the code grouping and the fee information.
#include "schedule/fm_station.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/stations.h"
#include "db/row_editor.h"
#include "db/sql.h"
#include "schedule/fm_type_cruise.h"
#include "schedule/form_parts.h"
#include "schedule/record_model.h"
#include "ui/common/dialogs.h"
#include "ui/common/entry_fields.h"
#include "ui/common/form_base.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/input_rules.h"
#include "ui/common/pickers.h"

namespace {

// Returns an empty string for a NULL date, otherwise the day, month and two-digit year joined by
// dots; the trip-type grid uses it for both the start and end columns.
QVariant shortDate(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yy"));
}



// The condition of one station's records of one type code (an empty code is
// a record without code).
QString typeCondition(int station, const QString& code)
{
    // The station key is written into the text through sqlKey, but the type code is always bound,
    // cast to VARCHAR(3) to fit the column. An empty code needs IS NULL, because "SHORT = NULL"
    // never matches in SQL. For example, station 5 with code "" gives no placeholder at all, while
    // code "AB" gives one "?".
    return QStringLiteral("WHERE (STATION = %1)").arg(sqlKey(station))
           + (code.isEmpty() ? QStringLiteral(" AND (SHORT IS NULL)")
                             : QStringLiteral(" AND (SHORT = CAST(? AS VARCHAR(3)))"));
}

// Always pair this with typeCondition for the same code: it yields one bind exactly when that
// condition contains a "?", and none for the IS NULL form. Callers add only clauses without
// placeholders after it.
QVariantList typeBinds(const QString& code)
{
    return code.isEmpty() ? QVariantList() : QVariantList{code};
}

// These are the columns postTripType hands to TRowEditor: the closing date and the three fee-unit
// flags, which are the only fields the page's popup changes. Their current model values are loaded
// into the editor as the row's known state before one of them is set.
const QStringList kTypeColumns = {"DAT_END", "ST_TAKE_FIX", "KOMISSION_FIX", "BAGGAGE_FIX"};

} // namespace

// ------------------------------------------------------------- trip types

QWidget* TFmStation::buildTypesPage()
{
    // The page is created without a parent and returned to the caller. Every widget on it is
    // parented to TsTypes.
    TsTypes = new QWidget;
    TsTypes->setObjectName(QStringLiteral("TsTypes"));
    auto* v = new QVBoxLayout(TsTypes);

    auto* tools = new QHBoxLayout;
    ChView = new QCheckBox(QStringLiteral("Просмотр"), TsTypes);
    ChView->setObjectName(QStringLiteral("ChView"));
    // The box starts checked. Through the toggled handler below, unchecking it empties the grid
    // and checking it again reloads it.
    ChView->setChecked(true);
    BtnTypesExcel = formparts::Button(TsTypes, "BtnTypesExcel", QStringLiteral("Вывод в Excel"));
    BtnTypesEdit = formparts::Button(TsTypes, "BtnTypesEdit", QStringLiteral("Редактировать"));
    BtnTypesRefresh = formparts::Button(TsTypes, "BtnTypesRefresh", QStringLiteral("Обновить информацию"));
    tools->addWidget(ChView);
    tools->addWidget(BtnTypesExcel);
    tools->addWidget(BtnTypesEdit);
    tools->addWidget(BtnTypesRefresh);
    tools->addStretch(1);
    v->addLayout(tools);

    // Builds a display function for one money column. The field name is captured as a literal
    // pointer and turned into a QString on each call, then formatted by MoneyText.
    const auto money = [](const char* f) {
        return [f](const TRecordModel& m, int r) { return MoneyText(m.value(r, QString::fromLatin1(f))); };
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each "изм." column has a field name that the SELECT does not return. Its text is derived
    // from the matching *_FIX flag through FeeUnitText, so toggling a flag changes what that
    // column shows.
    tripTypes_ = new TRecordModel(
        QStringLiteral("TYPE_CRUISE"),
        {
            {QStringLiteral("Тип"), QStringLiteral("SHORT")},
            {QStringLiteral("Ст.сбор"), QStringLiteral("ST_TAKE"), money("ST_TAKE"), false, right},
            {QStringLiteral("изм."), QStringLiteral("InfSt_Take"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "ST_TAKE_FIX")); }},
            {QStringLiteral("Усл. п/п"), QStringLiteral("KOMISSION"), money("KOMISSION"), false, right},
            {QStringLiteral("изм."), QStringLiteral("InfKom"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "KOMISSION_FIX")); }},
            {QStringLiteral("Багаж"), QStringLiteral("BAGGAGE"), money("BAGGAGE"), false, right},
            {QStringLiteral("изм."), QStringLiteral("InfBg"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "BAGGAGE_FIX")); }},
            {QStringLiteral("% Удерж"), QStringLiteral("RET_PRICE"), money("RET_PRICE"), false, right},
            {QStringLiteral("Начало"), QStringLiteral("DAT_BEGIN"),
             [](const TRecordModel& m, int r) { return shortDate(m.value(r, "DAT_BEGIN")); }},
            {QStringLiteral("Окончание"), QStringLiteral("DAT_END"),
             [](const TRecordModel& m, int r) { return shortDate(m.value(r, "DAT_END")); }},
        },
        this);
    // Open records keep the default colours.
    DBGTypes = MakeGrid(TsTypes, "DBGTypes", QString(), tripTypes_);
    // Closed records green; the focused one white on blue.
    tripTypes_->setPainter([this](int row, int role) -> QVariant {
        if (tripTypes_->value(row, "DAT_END").isNull())
            return {};
        const bool focused = DBGTypes->currentIndex().row() == row;
        if (role == Qt::ForegroundRole)
            return QColor(focused ? Qt::white : Qt::darkGreen);
        return focused ? QVariant(QColor(Qt::blue)) : QVariant();
    });
    // The painter depends on which row is current, so the viewport must repaint whenever the
    // current row moves. Without this, the old row would stay blue and the new one would not turn
    // blue until some other repaint.
    connect(DBGTypes->selectionModel(), &QItemSelectionModel::currentRowChanged, DBGTypes->viewport(),
            qOverload<>(&QWidget::update));
    PmTypes = new QMenu(DBGTypes);
    PmTypes->setObjectName(QStringLiteral("PmTypes"));
    PmTypes->addAction(QStringLiteral("В Excel"), this,
                       [this] { ExportGridToSpreadsheet(*DBGTypes, dm_.Config().pdfDir); });
    PmTypes->addAction(QStringLiteral("Удалить"), this, [this] { DeleteTripType(); });
    // The already-closed check runs here before the calendar opens, so the user is not asked for a
    // date that would be refused. The calendar starts at today, and CloseTripType runs only when
    // the dialog is confirmed.
    PmTypes->addAction(QStringLiteral("Закрыть"), this, [this] {
        const int row = CurrentTripTypeRow();
        if (row < 0)
            return;
        if (!tripTypes_->value(row, "DAT_END").isNull()) {
            Messages::Show(QStringLiteral("Данная информация уже закрыта "), this);
            return;
        }
        QDate d = QDate::currentDate();
        if (AskCalendarDate(d, this))
            CloseTripType(d);
    });
    PmTypes->addAction(QStringLiteral("Отменить закрытие"), this, [this] { ReopenTripType(); });
    PmTypes->addAction(QStringLiteral("Станционный сбор изм."), this, [this] { ToggleTripTypeFee(Fee::StTake); });
    PmTypes->addAction(QStringLiteral("Услуги п/п изм."), this, [this] { ToggleTripTypeFee(Fee::Komission); });
    PmTypes->addAction(QStringLiteral("Багаж изм."), this, [this] { ToggleTripTypeFee(Fee::Baggage); });
    // The popup is placed at the click point, which is mapped from viewport coordinates to the
    // screen.
    DBGTypes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGTypes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PmTypes->popup(DBGTypes->viewport()->mapToGlobal(p)); });
    v->addWidget(DBGTypes, 1);

    auto* entry = new QHBoxLayout;
    EdType = formparts::LineEdit(TsTypes, "EdType", QStringLiteral("Тип рейса"));
    // Three characters match the VARCHAR(3) cast that every type-code query applies to the bound
    // code.
    EdType->setMaxLength(3);
    DtTypeBegin = new TDateField(QDate::currentDate(), TsTypes);
    DtTypeBegin->setObjectName(QStringLiteral("DtTypeBegin"));
    EdStTake = formparts::LineEdit(TsTypes, "EdStTake", QStringLiteral("Ст.сбор"));
    EdKomission = formparts::LineEdit(TsTypes, "EdKomission", QStringLiteral("Усл.п/п"));
    EdBaggage = formparts::LineEdit(TsTypes, "EdBaggage", QStringLiteral("Багаж"));
    EdRetPrice = formparts::LineEdit(TsTypes, "EdRetPrice", QStringLiteral("% Удер"));
    // SaveTripType still replaces a comma with a dot before converting the fee text, so either
    // decimal separator is accepted there.
    for (QLineEdit* e : {EdStTake, EdKomission, EdBaggage, EdRetPrice})
        InputRules::Attach(e, InputRules::Rule::Money);
    BtnTypeSave = formparts::Button(TsTypes, "BtnTypeSave", QStringLiteral("Сохранить"));
    BtnTypeClear = formparts::Button(TsTypes, "BtnTypeClear", QStringLiteral("X"));
    entry->addWidget(EdType);
    entry->addWidget(DtTypeBegin);
    const auto labelled = [&](const QString& caption, QLineEdit* e) {
        entry->addWidget(new QLabel(caption, TsTypes));
        entry->addWidget(e);
    };
    labelled(QStringLiteral("Ст.сбор"), EdStTake);
    labelled(QStringLiteral("Усл.п/п"), EdKomission);
    labelled(QStringLiteral("Багаж"), EdBaggage);
    labelled(QStringLiteral("% Удер"), EdRetPrice);
    entry->addWidget(BtnTypeSave);
    entry->addWidget(BtnTypeClear);
    v->addLayout(entry);

    connect(ChView, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            LoadTripTypes();
        else
            tripTypes_->clear();
    });
    connect(BtnTypesExcel, &QPushButton::clicked, this,
            [this] { ExportGridToSpreadsheet(*DBGTypes, dm_.Config().pdfDir); });
    // Opens the trip-type editor only when a station is current; a current station of 0 means
    // none.
    connect(BtnTypesEdit, &QPushButton::clicked, this, [this] {
        if (const int st = CurrentStation())
            TFmTypeCruise::ShowTripTypes(dm_, st, this);
    });
    // Turning the view box on first means a refresh also brings back a grid that the box had
    // emptied.
    connect(BtnTypesRefresh, &QPushButton::clicked, this, [this] {
        ChView->setChecked(true);
        LoadTripTypes();
    });
    connect(BtnTypeSave, &QPushButton::clicked, this, [this] { SaveTripType(); });
    connect(BtnTypeClear, &QPushButton::clicked, this, [this] { ClearTripTypeBoxes(); });
    return TsTypes;
}

// The current record's key is remembered before the reload, and the same record is selected again
// afterwards. If that record is gone, or the load failed, the first row is selected instead, and
// on an empty model nothing is selected. Rows come ordered by the TYPE_CRUISE key.
void TFmStation::LoadTripTypes()
{
    const int station = CurrentStation();
    const int key = tripTypes_->key(CurrentTripTypeRow());
    QSqlError err;
    if (!tripTypes_->load(dm_.DBTrans(),
                          QStringLiteral("SELECT * FROM TYPE_CRUISE\nWHERE STATION = %1\nORDER BY TYPE_CRUISE")
                              .arg(sqlKey(station)),
                          {}, &err))
        Messages::Show(errorText(err), this);
    const int row = tripTypes_->rowOfKey(key);
    SetCurrentTripTypeRow(row >= 0 ? row : 0);
}

// Returns -1 when the grid has no current index; every trip-type action stops on that value.
int TFmStation::CurrentTripTypeRow() const
{
    const QModelIndex i = DBGTypes->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Out-of-range rows are ignored, so asking for row 0 on an empty result leaves the selection as it
// is.
void TFmStation::SetCurrentTripTypeRow(int row)
{
    if (row >= 0 && row < tripTypes_->rowCount())
        DBGTypes->setCurrentIndex(tripTypes_->index(row, 0));
}

// The start-date field is left alone, so a run of entries can share one start date.
void TFmStation::ClearTripTypeBoxes()
{
    for (QLineEdit* e : {EdType, EdStTake, EdKomission, EdBaggage, EdRetPrice})
        e->clear();
}

// Checks run in this order: no open fee record for the station and code, all four fee boxes
// filled, and the start date later than the latest closing date. The insert happens only after all
// three pass.
bool TFmStation::SaveTripType()
{
    const int station = CurrentStation();
    if (station == 0)
        return false;
    // The code is trimmed and upper-cased before any comparison, so " ab" and "AB" match the same
    // records and are stored the same way.
    const QString code = EdType->text().trimmed().toUpper();
    const QString where = typeCondition(station, code);
    const QVariantList binds = typeBinds(code);
    // Rows without a start date are the trip-type names of the names screen,
    // not fee records: they never count as the open fee record.
    QSqlQuery q(dm_.DBTrans());
    QSqlError err;
    // The checks read through DBTrans; the insert later goes through DbWrTrans.
    if (!::exec(q, QStringLiteral("SELECT TYPE_CRUISE FROM TYPE_CRUISE\n") + where
                     + QStringLiteral(" AND (DAT_END IS NULL) AND (DAT_BEGIN IS NOT NULL)"),
              binds, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    if (q.next()) {
        Messages::Show(QStringLiteral("Информация о процентных ставках по данному виду рейса присутствует "), this);
        return false;
    }
    // Only emptiness is checked here; text that does not convert to a number becomes 0 in the
    // number lambda below.
    for (QLineEdit* e : {EdStTake, EdKomission, EdBaggage, EdRetPrice})
        if (e->text().trimmed().isEmpty()) {
            Messages::Show(QStringLiteral("Отсутствует информация о процентных ставках "), this);
            return false;
        }
    const QDate begin = DtTypeBegin->date();
    if (!::exec(q, QStringLiteral("SELECT MAX(DAT_END) AS DAT_END FROM TYPE_CRUISE\n") + where
                     + QStringLiteral(" AND (DAT_END IS NOT NULL)"),
              binds, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // An aggregate without GROUP BY always returns one row, and its MAX is NULL when no closed
    // record exists, so any start date passes then. If the last closing date is day D, a start of
    // D is refused and D+1 is accepted. An invalid start is refused only when a closed record
    // exists.
    if (q.next() && !q.value(0).isNull() && (!begin.isValid() || begin <= q.value(0).toDate())) {
        Messages::Show(QStringLiteral("Текущая дата меньше последней даты закрытия "), this);
        return false;
    }
    // Releases the read query and its result before the write transaction opens.
    q = QSqlQuery();
    // Trims the text, turns a comma into a dot and converts it. Text that does not convert gives
    // 0; for example, "12,5" gives 12.5.
    const auto number = [](QLineEdit* e) { return e->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
    {
        // The transaction object is scoped so that it finishes before the error check and the
        // reload that follow.
        Transaction tx(dm_.DbWrTrans());
        // An empty code is written as a typed NULL string, so the record matches the IS NULL form
        // of typeCondition later. The retention percentage is rounded to two decimals: 7.126 →
        // 712.6 → 713 → 7.13. An invalid start date is stored as NULL.
        const bool ok = tx.active()
                        && execOn(dm_.DbWrTrans(),
                                  QStringLiteral("INSERT INTO TYPE_CRUISE (STATION, SHORT, ST_TAKE, KOMISSION, BAGGAGE, "
                                                 "RET_PRICE, DAT_BEGIN) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                  {station, code.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(code),
                                   number(EdStTake), number(EdKomission), number(EdBaggage),
                                   qRound(number(EdRetPrice) * 100) / 100.0, begin.isValid() ? QVariant(begin) : QVariant()},
                                  &err)
                        && tx.commit();
        // Shows the statement's error when there is one; otherwise it shows the transaction's
        // error, which covers a failed begin or a failed commit.
        if (!ok) {
            Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
            return false;
        }
    }
    // After a save, the grid is reloaded and the boxes are cleared. The cursor returns to the code
    // box, ready for the next type.
    LoadTripTypes();
    ClearTripTypeBoxes();
    EdType->setFocus();
    return true;
}

// The row's current values for kTypeColumns are loaded into the editor, one field is changed, and
// the row is saved by key. Callers pass only DAT_END or one of the three *_FIX flags, all of which
// are in kTypeColumns. On success or no change, the model is updated in place without a reload. On
// a conflict, the message is shown and the whole list is reloaded so the user sees the stored
// values.
bool TFmStation::postTripType(int row, const QString& field, const QVariant& value)
{
    TRowEditor ed(QStringLiteral("TYPE_CRUISE"), QStringLiteral("TYPE_CRUISE"), kTypeColumns);
    QVariantList read;
    for (const QString& c : kTypeColumns)
        read << tripTypes_->value(row, c);
    ed.load(tripTypes_->key(row), read);
    ed.set(field, value);
    QSqlError err;
    switch (ed.save(dm_.DbWrTrans(), &err)) {
    case TRowEditor::Save::Done:
    case TRowEditor::Save::Unchanged:
        tripTypes_->setValue(row, field, value);
        return true;
    case TRowEditor::Save::Conflict:
        Messages::Show(QStringLiteral(" Информация изменена на другом рабочем месте. Проверьте данные и повторите "),
                       this);
        LoadTripTypes();
        return false;
    case TRowEditor::Save::Failed: Messages::Show(errorText(err), this); return false;
    }
    // Reached only for a save result outside the four handled cases.
    return false;
}

// The end date must be strictly later than the start: a record that began on day D can close on
// D+1 at the earliest.
bool TFmStation::CloseTripType(const QDate& end)
{
    const int row = CurrentTripTypeRow();
    if (row < 0)
        return false;
    if (!tripTypes_->value(row, "DAT_END").isNull()) {
        Messages::Show(QStringLiteral("Данная информация уже закрыта "), this);
        return false;
    }
    const QVariant begin = tripTypes_->value(row, "DAT_BEGIN");
    // A record without a start (a trip-type name) closes on any date.
    if (!end.isValid() || (!begin.isNull() && end <= begin.toDate())) {
        Messages::Show(QStringLiteral("Не верно указана дата "), this);
        return false;
    }
    return postTripType(row, QStringLiteral("DAT_END"), end);
}

// Reopening is allowed only when the station and code have no open record left, and this record's
// end date is the latest end among them. The station comes from the row itself, not from the
// current station of the list.
bool TFmStation::ReopenTripType()
{
    const int row = CurrentTripTypeRow();
    if (row < 0)
        return false;
    const QVariant end = tripTypes_->value(row, "DAT_END");
    if (end.isNull()) {
        Messages::Show(QStringLiteral("Данная информация не закрыта "), this);
        return false;
    }
    const int station = tripTypes_->value(row, "STATION").toInt();
    // A blank code selects the IS NULL form of the condition, just as it did when the record was
    // saved.
    const QString code = tripTypes_->text(row, "SHORT").trimmed();
    const QString where = typeCondition(station, code);
    const QVariantList binds = typeBinds(code);
    QSqlQuery q(dm_.DBTrans());
    QSqlError err;
    if (!::exec(q, QStringLiteral("SELECT TYPE_CRUISE FROM TYPE_CRUISE\n") + where + QStringLiteral(" AND (DAT_END IS NULL)"),
              binds, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    if (q.next()) {
        Messages::Show(QStringLiteral("Имеется активная информация "), this);
        return false;
    }
    if (!::exec(q, QStringLiteral("SELECT MAX(DAT_END) AS DAT_END FROM TYPE_CRUISE\n") + where, binds, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // MAX ignores NULL ends, but no open record remains at this point anyway. The comparison is by
    // date only, so any record whose end equals the latest date qualifies.
    if (!q.next() || q.value(0).toDate() != end.toDate()) {
        Messages::Show(QStringLiteral("Открыть возможно только последнюю информацию "), this);
        return false;
    }
    q = QSqlQuery();
    // A typed NULL date is written so that DAT_END becomes NULL and the row shows as open again.
    return postTripType(row, QStringLiteral("DAT_END"), QVariant(QMetaType(QMetaType::QDate)));
}

// The record is deleted by its key after confirmation, and the list is then reloaded. If that
// record was current, LoadTripTypes falls back to the first row.
bool TFmStation::DeleteTripType()
{
    const int row = CurrentTripTypeRow();
    if (row < 0 || !Messages::Ask(QStringLiteral("Информация будет удалена "), false, this))
        return false;
    QSqlError err;
    if (!execOn(dm_.DbWrTrans(), QStringLiteral("DELETE FROM TYPE_CRUISE\nWHERE TYPE_CRUISE = %1")
                                      .arg(sqlKey(tripTypes_->key(row))),
                {}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    LoadTripTypes();
    return true;
}

// A flag of "T" becomes "F"; any other value, including NULL or empty, becomes "T".
bool TFmStation::ToggleTripTypeFee(Fee fee)
{
    const int row = CurrentTripTypeRow();
    if (row < 0)
        return false;
    const QString field = fee == Fee::StTake      ? QStringLiteral("ST_TAKE_FIX")
                          : fee == Fee::Komission ? QStringLiteral("KOMISSION_FIX")
                                                  : QStringLiteral("BAGGAGE_FIX");
    return postTripType(row, field,
                        tripTypes_->text(row, field) == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"));
}

// ----------------------------------------------------------------- groups

QWidget* TFmStation::buildGroupsPage()
{
    // A group list is on the left and the stations of the current group are on the right.
    TsGroups = new QWidget;
    TsGroups->setObjectName(QStringLiteral("TsGroups"));
    auto* h = new QHBoxLayout(TsGroups);

    auto* left = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    EdGroup = formparts::LineEdit(TsGroups, "EdGroup", QStringLiteral("Укажите наименование группы и нажмите Enter"));
    EdGroup->setMaxLength(100);
    BtnGroupSave = formparts::Button(TsGroups, "BtnGroupSave", QStringLiteral("Сохранить"));
    BtnGroupClear = formparts::Button(TsGroups, "BtnGroupClear", QStringLiteral("X"));
    BtnGroupDelete = formparts::Button(TsGroups, "BtnGroupDelete", QStringLiteral("Удалить"));
    BtnGroupReload = formparts::Button(TsGroups, "BtnGroupReload", QStringLiteral("Обновить"));
    line->addWidget(EdGroup, 1);
    line->addWidget(BtnGroupSave);
    line->addWidget(BtnGroupClear);
    line->addWidget(BtnGroupDelete);
    line->addWidget(BtnGroupReload);
    left->addLayout(line);
    groups_ = new TRecordModel(QStringLiteral("GRUP_ST"), {{QStringLiteral("Наименование группы"), QStringLiteral("INF")}},
                               this);
    DBGGroup = MakeGrid(TsGroups, "DBGGroup", QStringLiteral("Enter/DblClick - Выбор Esc - Отказаться"), groups_);
    DBGGroup->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(DBGGroup, 1);
    h->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* memberLine = new QHBoxLayout;
    memberLine->addWidget(new QLabel(QStringLiteral("Пункты назначения"), TsGroups), 1);
    BtnMemberAdd = formparts::Button(TsGroups, "BtnMemberAdd", QStringLiteral("Добавить"));
    BtnMemberDelete = formparts::Button(TsGroups, "BtnMemberDelete", QStringLiteral("Удалить"));
    memberLine->addWidget(BtnMemberAdd);
    memberLine->addWidget(BtnMemberDelete);
    right->addLayout(memberLine);
    members_ = new TRecordModel(QStringLiteral("GRUP_ST_INF"),
                                {{QStringLiteral("Пункт назначения"), QStringLiteral("NAMESTATION")}}, this);
    DBGMember = MakeGrid(TsGroups, "DBGMember", QString(), members_);
    DBGMember->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(DBGMember, 1);
    h->addLayout(right, 1);

    // Every change of the current group reloads its member list.
    connect(DBGGroup->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadMembers(); });
    connect(BtnGroupSave, &QPushButton::clicked, this, [this] { AddGroup(); });
    connect(BtnGroupClear, &QPushButton::clicked, this, [this] { EdGroup->clear(); });
    connect(BtnGroupDelete, &QPushButton::clicked, this, [this] { DeleteGroup(); });
    connect(BtnGroupReload, &QPushButton::clicked, this, [this] { LoadGroups(); });
    connect(BtnMemberAdd, &QPushButton::clicked, this, [this] { AddMember(); });
    connect(BtnMemberDelete, &QPushButton::clicked, this, [this] { DeleteMember(); });
    return TsGroups;
}

// The current group is reselected by key after the reload, falling back to the first row when that
// group is gone. Signals are blocked while the index is set, so loadMembers runs exactly once,
// explicitly, at the end. With no groups at all, the index stays invalid and loadMembers clears
// the member list.
void TFmStation::LoadGroups()
{
    const QModelIndex cur = DBGGroup->currentIndex();
    const int key = cur.isValid() ? groups_->key(cur.row()) : 0;
    QSqlError err;
    if (!groups_->load(dm_.DBTrans(), QStringLiteral("SELECT * FROM GRUP_ST\nORDER BY GRUP_ST"), {}, &err))
        Messages::Show(errorText(err), this);
    const int row = qMax(0, groups_->rowOfKey(key));
    if (groups_->rowCount() > 0) {
        const QSignalBlocker quiet(DBGGroup->selectionModel());
        DBGGroup->setCurrentIndex(groups_->index(row, 0));
    }
    loadMembers();
}

// A missing current group, or a key of 0, clears the member list instead of querying it.
void TFmStation::loadMembers()
{
    const QModelIndex cur = DBGGroup->currentIndex();
    const int group = cur.isValid() ? groups_->key(cur.row()) : 0;
    if (group == 0) {
        members_->clear();
        return;
    }
    // The station names in the same statement, not one lookup per row.
    QSqlError err;
    // The LEFT JOIN keeps a member even when its station row is missing; its name column is then
    // NULL.
    if (!members_->load(dm_.DBTrans(),
                        QStringLiteral("SELECT I.*, S.NAME AS NAMESTATION FROM GRUP_ST_INF I\n"
                                       "LEFT JOIN STATION S ON S.STATION = I.STATION\n"
                                       "WHERE I.GRUP_ST = %1\nORDER BY I.GRUP_ST_INF")
                            .arg(sqlKey(group)),
                        {}, &err))
        Messages::Show(errorText(err), this);
    if (members_->rowCount() > 0)
        DBGMember->setCurrentIndex(members_->index(0, 0));
}

// Blank names are ignored. After the insert, the last row is selected, which under ORDER BY
// GRUP_ST is the one with the highest key. That selection change loads its members.
bool TFmStation::AddGroup()
{
    const QString name = EdGroup->text().trimmed();
    if (name.isEmpty())
        return false;
    QSqlError err;
    if (!execOn(dm_.DbWrTrans(), QStringLiteral("INSERT INTO GRUP_ST (INF) VALUES (?)"), {name}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    LoadGroups();
    DBGGroup->setCurrentIndex(groups_->index(groups_->rowCount() - 1, 0));
    EdGroup->clear();
    return true;
}

// The members and the group itself are deleted in one transaction on DbFastTrans, so either both
// go or neither does. The list is reloaded in either case, and failures show a single general
// message.
bool TFmStation::DeleteGroup()
{
    const QModelIndex cur = DBGGroup->currentIndex();
    if (!cur.isValid() || !Messages::Ask(QStringLiteral("Информация о группе будет удалена"), false, this))
        return false;
    const int group = groups_->key(cur.row());
    const QSqlDatabase db = dm_.DbFastTrans();
    QSqlError err;
    bool ok = false;
    {
        Transaction tx(db);
        ok = tx.active()
             && execOn(db, QStringLiteral("DELETE FROM GRUP_ST_INF\nWHERE GRUP_ST = %1").arg(sqlKey(group)), {}, &err)
             && execOn(db, QStringLiteral("DELETE FROM GRUP_ST\nWHERE GRUP_ST = %1").arg(sqlKey(group)), {}, &err)
             && tx.commit();
    }
    if (!ok)
        Messages::Show(QStringLiteral(" Ошибка при удалении информации "), this);
    LoadGroups();
    return ok;
}

// The station is the current one of the upper list, and the group is the current one of this page;
// both are required. A non-NULL scalar means the pair already exists, and a duplicate is refused.
bool TFmStation::AddMember()
{
    const QModelIndex cur = DBGGroup->currentIndex();
    const int station = CurrentStation();
    if (!cur.isValid() || station == 0)
        return false;
    const int group = groups_->key(cur.row());
    if (!scalar(dm_.DBTrans(),
                QStringLiteral("SELECT GRUP_ST_INF FROM GRUP_ST_INF\nWHERE (GRUP_ST = %1) AND (STATION = %2)")
                    .arg(sqlKey(group), sqlKey(station)))
             .isNull()) {
        Messages::Show(QStringLiteral("Данная автостанция присутствует в группе "), this);
        return false;
    }
    QSqlError err;
    if (!execOn(dm_.DbWrTrans(), QStringLiteral("INSERT INTO GRUP_ST_INF (GRUP_ST, STATION) VALUES (?, ?)"),
                {group, station}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    loadMembers();
    return true;
}

// The member is deleted by its own key after confirmation, and then only the member list is
// reloaded.
bool TFmStation::DeleteMember()
{
    const QModelIndex cur = DBGMember->currentIndex();
    if (!cur.isValid() || !Messages::Ask(QStringLiteral("Информация будет удалена "), false, this))
        return false;
    QSqlError err;
    if (!execOn(dm_.DbWrTrans(),
                QStringLiteral("DELETE FROM GRUP_ST_INF\nWHERE GRUP_ST_INF = %1").arg(sqlKey(members_->key(cur.row()))),
                {}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    loadMembers();
    return true;
}

// ---------------------------------------------------------- code grouping

QWidget* TFmStation::buildCodePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TsGroupKod"));
    auto* v = new QVBoxLayout(page);
    auto* line = new QHBoxLayout;
    EdKodFind = formparts::LineEdit(page, "EdKodFind", QString());
    EdKodFind->setMaxLength(100);
    BtnKodFind = formparts::Button(page, "BtnKodFind", QStringLiteral("Найти"));
    line->addWidget(EdKodFind, 1);
    line->addWidget(BtnKodFind);
    v->addLayout(line);
    const QVector<TRecordModel::Column> cols = {{QStringLiteral("Код"), QStringLiteral("RKOD")},
                                                {QStringLiteral("Наименование"), QStringLiteral("RNAME")}};
    // Both grids show the same two RSTATION columns: main rows in one and their subordinate rows
    // in the other.
    codeMain_ = new TRecordModel(QStringLiteral("RSTATION"), cols, this);
    codeSub_ = new TRecordModel(QStringLiteral("RSTATION"), cols, this);
    auto* grids = new QHBoxLayout;
    auto* mainBox = new QVBoxLayout;
    mainBox->addWidget(new QLabel(QStringLiteral("Основные"), page));
    DBGKodMain = MakeGrid(page, "DBGKodMain", QString(), codeMain_);
    DBGKodMain->horizontalHeader()->setStretchLastSection(true);
    mainBox->addWidget(DBGKodMain, 1);
    auto* subBox = new QVBoxLayout;
    subBox->addWidget(new QLabel(QStringLiteral("Подчиненные"), page));
    DBGKodSub = MakeGrid(page, "DBGKodSub", QString(), codeSub_);
    DBGKodSub->horizontalHeader()->setStretchLastSection(true);
    subBox->addWidget(DBGKodSub, 1);
    grids->addLayout(mainBox, 1);
    grids->addLayout(subBox, 1);
    v->addLayout(grids, 1);
    connect(BtnKodFind, &QPushButton::clicked, this, [this] { FindCodeGroups(); });
    connect(DBGKodMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadCodeSubs(); });
    return page;
}

// Main rows are those with RLKOD = 0. A non-blank search text adds a case-insensitive fragment
// match on the name, since both sides are lower-cased, using the shared LIKE escape clause. Blank
// text lists every main row. The subordinate list is reloaded explicitly, which also covers an
// empty result where no row gets selected.
void TFmStation::FindCodeGroups()
{
    const QString text = EdKodFind->text().trimmed().toLower();
    QString sql = QStringLiteral("SELECT * FROM INF_STATION\nWHERE (RLKOD = 0)");
    QVariantList binds;
    if (!text.isEmpty()) {
        sql += QStringLiteral(" AND (Lower(RNAME) LIKE CAST(? AS VARCHAR(210))%1)").arg(kLikeEscape);
        binds << LikePattern(text, LikeMatch::Fragment);
    }
    QSqlError err;
    if (!codeMain_->load(dm_.DBTrans(), sql + QStringLiteral("\nORDER BY RNAME"), binds, &err))
        Messages::Show(errorText(err), this);
    if (codeMain_->rowCount() > 0)
        DBGKodMain->setCurrentIndex(codeMain_->index(0, 0));
    loadCodeSubs();
}

// Subordinates are the rows with RLKOD > 0 that share the main row's RFKOD, ordered by RLKOD. With
// no current main row, the list is emptied.
void TFmStation::loadCodeSubs()
{
    const QModelIndex cur = DBGKodMain->currentIndex();
    if (!cur.isValid()) {
        codeSub_->clear();
        return;
    }
    QSqlError err;
    if (!codeSub_->load(dm_.DBTrans(),
                        QStringLiteral("SELECT * FROM INF_STATION\nWHERE (RLKOD > 0) AND (RFKOD = ?)\nORDER BY RLKOD"),
                        {codeMain_->value(cur.row(), "RFKOD")}, &err))
        Messages::Show(errorText(err), this);
}

// ------------------------------------------------------------ information

void TFmStation::PickInfoTrip()
{
    // A cancelled pick changes nothing. Otherwise, the trip key is kept for ComputeInfo and the
    // box shows its number.
    const TPick p = Pick(TBook::Trip, dm_, this);
    if (!p)
        return;
    InfoTripId = p.key;
    EdInfoTrip->setText(dm_.TripNumber(p.key));
}

void TFmStation::ClearInfoTrip()
{
    // The trip is forgotten with its number: the computation never uses a
    // trip the box no longer shows.
    EdInfoTrip->clear();
    InfoTripId = 0;
}

// When the setting CALC_TARIF is 1, the fees come from the dated procedure, called with the trip,
// the station and the date. Otherwise, they come from the procedure that takes the trip's kind and
// the station. An invalid date field means today.
bool TFmStation::ComputeInfo()
{
    if (InfoTripId == 0) {
        Messages::Show(QStringLiteral("Не указан рейс "), this);
        return false;
    }
    const int station = CurrentStation();
    const QDate date = DtInfo->date().isValid() ? DtInfo->date() : QDate::currentDate();
    QSqlQuery q(dm_.DBTrans());
    QSqlError err;
    bool ok = false;
    const QVariant calc = dm_.QSetting().record().value(QStringLiteral("CALC_TARIF"));
    if (!calc.isNull() && calc.toInt() == 1)
        ok = ::exec(q, QStringLiteral("SELECT RST_TAKE, RKOMISSION FROM TAKE_PROC_CRUISE_DAT(%1,%2,?)")
                         .arg(sqlKey(InfoTripId), sqlKey(station)),
                  {date}, &err);
    else
        ok = ::exec(q, QStringLiteral("SELECT RST_TAKE, RKOMISSION FROM TAKE_PROC(CAST(? AS VARCHAR(3)),%1)").arg(sqlKey(station)),
                  {dm_.TripKind(InfoTripId)}, &err);
    if (!ok) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // When the procedure returns no row, both amounts are shown as 0.
    double take = 0, kom = 0;
    if (q.next()) {
        take = q.value(0).toDouble();
        kom = q.value(1).toDouble();
    }
    // Both amounts are shown with two decimals, so a fee of 12.5 appears as "12.50".
    EdInfo->setText(QStringLiteral("Ст. сбор = ") + QString::number(take, 'f', 2) + QStringLiteral(" Комиссия = ")
                    + QString::number(kom, 'f', 2));
    return true;
}
