/*
 * A station reference screen: a grid of STATION rows, with search, add, rename, category and
 * fee-flag actions, merge selection and exports. loadStationList is the single load path. It
 * appends a where and an order text to kStationSelect, loads the result into stations_, and puts
 * the current row back on the same station key. stationScrolled runs after every move or reload
 * and keeps the rename box and CurrentStationChanged in step with that key. In-place grid edits,
 * renames, category changes and fee toggles all reach postStation, which saves one field through a
 * TRowEditor and reports conflicts. formKeyPress and stationKeyPress route keys by target widget,
 * and the static ShowStation and PickStation run the form modally.
 */
#include "schedule/fm_station.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/stations.h"
#include "db/row_editor.h"
#include "db/sql.h"
#include "schedule/form_parts.h"
#include "schedule/record_model.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/pick_list.h"

namespace {

// Every list query starts with this text and gets a where part and an order part appended, so it
// ends in a newline that keeps the parts apart.
const QString kStationSelect = QStringLiteral("SELECT * FROM STATION\n");
// postStation lists the row's last-read values in exactly this order when it loads a TRowEditor,
// so the two must stay aligned.
const QStringList kStationColumns = {"NAME",    "RANK",      "KOD",         "IP",            "ST_TAKE",
                                     "KOMISSION", "BAGGAGE", "ST_TAKE_FIX", "KOMISSION_FIX", "BAGGAGE_FIX"};


// The grid's editor of the code column: digits only.
class CodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the default editor and, only when it is a line edit, limits it to seven characters and
    // digits; an empty text also passes, and any other editor type comes back unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(7);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        }
        return w;
    }
};

// The grid's editor of amounts: a number with two decimals at most.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Always a new line edit. The pattern takes up to twelve integer digits plus an optional comma
    // or dot with up to two decimals, so "1234,5" is accepted and a third decimal digit is
    // refused; an empty text also matches.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}([.,][0-9]{0,2})?")), e));
        return e;
    }
    // A null value shows an empty box; anything else is shown with two decimals, so 15 becomes
    // "15.00".
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        const QVariant v = i.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        QString t = static_cast<QLineEdit*>(editor)->text().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        m->setData(i, t.isEmpty() ? QVariant() : QVariant(t.toDouble()), Qt::EditRole);
    }
};



} // namespace

// dm_ is a reference, so the TDmSt passed in must outlive the form; build() has to run before the
// starting indices below, because it creates those widgets.
TFmStation::TFmStation(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmStation"));
    setWindowTitle(QStringLiteral("Справочник пунктов назначения"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    build();
    // On creation: search by name, add a station, the station and distance
    // pages in front, today's dates.
    CbFind->setCurrentIndex(0);
    CbAddRank->setCurrentIndex(0);
    PcUpper->setCurrentIndex(0);
    PcLower->setCurrentIndex(0);
    // A fixed starting position and size; both openers below then maximize the window.
    setGeometry(0, 40, 1280, 960);
}

TFmStation::~TFmStation() = default;

// Builds the tool bar, the upper tabs (the stations and code pages), the lower tabs and the status
// bar. The navigator is built before the stations page that creates stations_ and DBGStation; this
// works because its buttons only reach them when clicked.
void TFmStation::build()
{
    auto* outer = new QVBoxLayout(this);

    // The tool bar: add box, its category, the navigator's place, exports.
    auto* bar = new QHBoxLayout;
    EdName = formparts::LineEdit(this, "EdName",
                      QStringLiteral("Укажите необходимую информацию и нажмите Enter Esc - очистить F8 - перейти к "
                                     "поиску Esc - очистить F7 - изменить категорию"));
    EdName->setMaxLength(100);
    CbAddRank = new QComboBox(this);
    CbAddRank->setObjectName(QStringLiteral("CbAddRank"));
    CbAddRank->addItems({QStringLiteral("Станция"), QStringLiteral("Остановка"), QStringLiteral("Поворот")});
    BtnClearName = formparts::Button(this, "BtnClearName", QStringLiteral("X"));
    BtnDbf = formparts::Button(this, "BtnDbf", QStringLiteral("DBF"));
    BtnSite = formparts::Button(this, "BtnSite", QStringLiteral("Сайт"));
    bar->addWidget(EdName, 3);
    bar->addWidget(CbAddRank);
    bar->addWidget(BtnClearName);
    bar->addWidget(buildNavigator());
    bar->addStretch(1);
    bar->addWidget(BtnDbf);
    bar->addWidget(BtnSite);
    outer->addLayout(bar);
    connect(BtnClearName, &QPushButton::clicked, this, [this] { EdName->clear(); });
    connect(BtnDbf, &QPushButton::clicked, this, [this] { ExportDbf(); });
    connect(BtnSite, &QPushButton::clicked, this, [this] { ExportSite(); });
    // While ChCheck is on, each edit of the add box relists the stations whose lowercased name
    // starts with the typed text, sorted by name. ChCheck is created by buildStationsPage, which
    // runs before any edit can arrive.
    connect(EdName, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (ChCheck->isChecked())
            loadStationList(QStringLiteral("WHERE (LOWER(NAME) LIKE CAST(? AS VARCHAR(210))%1)\n").arg(kLikeEscape),
                            {LikePattern(t.trimmed().toLower(), LikeMatch::Prefix)}, QStringLiteral("ORDER BY NAME"));
    });

    PcUpper = new QTabWidget(this);
    PcUpper->setObjectName(QStringLiteral("PcUpper"));
    PcUpper->addTab(buildStationsPage(), QStringLiteral("Автостанции"));
    PcUpper->addTab(buildCodePage(), QStringLiteral("Группировать"));

    PcLower = new QTabWidget(this);
    PcLower->setObjectName(QStringLiteral("PcLower"));
    TsDistance = new QWidget(PcLower);
    TsDistance->setObjectName(QStringLiteral("TsDistance"));
    // The page is given an empty vertical layout that it owns; nothing is put in it here.
    new QVBoxLayout(TsDistance);
    TsRemote = new QWidget(PcLower);
    TsRemote->setObjectName(QStringLiteral("TsRemote"));
    new QVBoxLayout(TsRemote);
    PcLower->addTab(TsDistance, QStringLiteral("Расстояние"));
    PcLower->addTab(buildMergePage(), QStringLiteral("Корректировка"));
    PcLower->addTab(TsRemote, QStringLiteral("Удаленная"));
    PcLower->addTab(buildTypesPage(), QStringLiteral("Типы рейсов"));
    PcLower->addTab(buildGroupsPage(), QStringLiteral("Группы"));

    // The stretch factors give the upper tabs three fifths of the height and the lower tabs two
    // fifths.
    outer->addWidget(PcUpper, 3);
    outer->addWidget(PcLower, 2);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    outer->addWidget(status);
    setStatusBar(status);
}

QWidget* TFmStation::buildStationsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TsStations"));
    auto* v = new QVBoxLayout(page);

    auto* search = new QHBoxLayout;
    CbFind = new QComboBox(page);
    CbFind->setObjectName(QStringLiteral("CbFind"));
    CbFind->addItems({QStringLiteral("Наименование"), QStringLiteral("Код")});
    EdFName = formparts::LineEdit(page, "EdFName",
                       QStringLiteral("Укажите информацию и нажмите Enter Esc-очистить F9-перейти к добавлению F7 "
                                      "изменить вид сортировки F5-поиск по фрагменту"));
    EdFName->setMaxLength(100);
    ChSort = new QCheckBox(QStringLiteral("Сортировать по наименованию"), page);
    ChSort->setObjectName(QStringLiteral("ChSort"));
    EdCngName = formparts::LineEdit(page, "EdCngName",
                         QStringLiteral("Enter - Изменить Esc - Отказаться F8-Найти F9-Добавить F10-Выход"));
    EdCngName->setMaxLength(100);
    BtnSend = formparts::Button(page, "BtnSend", QStringLiteral("На автостанции"));
    ChCorrect = new QCheckBox(QStringLiteral("Коррект-ть"), page);
    ChCorrect->setObjectName(QStringLiteral("ChCorrect"));
    ChCorrect->setStatusTip(QStringLiteral("При установке данного признака будет производиться корректировка "
                                           "информации на удаленных автостанциях"));
    ChCheck = new QCheckBox(QStringLiteral("Проверка при добавлении"), page);
    ChCheck->setObjectName(QStringLiteral("ChCheck"));
    // On by default, so typing in the add box filters the list from the start.
    ChCheck->setChecked(true);
    search->addWidget(CbFind);
    search->addWidget(EdFName, 2);
    search->addWidget(ChSort);
    search->addWidget(EdCngName, 2);
    search->addWidget(BtnSend);
    search->addWidget(ChCorrect);
    search->addWidget(ChCheck);
    v->addLayout(search);

    // The columns flagged true are exactly the code, IP and the three fees, the ones the comment
    // below names as editable in place. The "изм." columns show no stored field of their own: each
    // one renders the matching *_FIX flag through FeeUnitText.
    stations_ = new TRecordModel(
        QStringLiteral("STATION"),
        {
            {QStringLiteral("Код"), QStringLiteral("KOD"), {}, true},
            {QStringLiteral("Наименование"), QStringLiteral("NAME")},
            {QStringLiteral("Категория"), QStringLiteral("RANK")},
            {QString(), QStringLiteral("IP"), {}, true},
            {QStringLiteral("Cт. сбор"), QStringLiteral("ST_TAKE"),
             [](const TRecordModel& m, int r) { return MoneyText(m.value(r, "ST_TAKE")); }, true,
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("изм."), QStringLiteral("InfSt_Take"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "ST_TAKE_FIX")); }},
            {QStringLiteral("Усл.п/п"), QStringLiteral("KOMISSION"),
             [](const TRecordModel& m, int r) { return MoneyText(m.value(r, "KOMISSION")); }, true,
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("изм."), QStringLiteral("InfKom"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "KOMISSION_FIX")); }},
            {QStringLiteral("Багаж"), QStringLiteral("BAGGAGE"),
             [](const TRecordModel& m, int r) { return MoneyText(m.value(r, "BAGGAGE")); }, true,
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("изм."), QStringLiteral("InfBg"),
             [](const TRecordModel& m, int r) { return formparts::FeeUnitText(m.value(r, "BAGGAGE_FIX")); }},
        },
        this);
    // Every in-place edit the model receives is passed to postStation with its row, field and
    // value, and postStation's result goes back to the model.
    stations_->setWriter([this](int row, const QString& field, QVariant& v) { return postStation(row, field, v); });
    DBGStation = MakeGrid(page, "DBGStation",
                          QStringLiteral("F3-Изменить наименование F4 - удалить информацию F6 - изменить информацию "
                                         "о категории"),
                          stations_);
    // Editable in place: the code (digits), the address, the fees. The name
    // and the category change through the rename box and F6 only.
    DBGStation->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // The column is looked up by field, so the delegate follows the KOD column wherever it sits in
    // the column list.
    DBGStation->setItemDelegateForColumn(stations_->columnOf("KOD"), new CodeDelegate(DBGStation));
    for (const char* f : {"ST_TAKE", "KOMISSION", "BAGGAGE"})
        DBGStation->setItemDelegateForColumn(stations_->columnOf(QString::fromLatin1(f)), new AmountDelegate(DBGStation));
    DBGStation->horizontalHeader()->setSectionResizeMode(stations_->columnOf("NAME"), QHeaderView::Stretch);
    // Both a move of the current row and a model reset go through stationScrolled. That method
    // returns early when the station key has not changed, so calling it twice is harmless.
    connect(DBGStation->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { stationScrolled(); });
    connect(stations_, &QAbstractItemModel::modelReset, this, [this] { stationScrolled(); });
    connect(DBGStation, &QTableView::doubleClicked, this, [this] { PickCurrent(); });

    // Each menu entry flips the fix flag of one fee for the current row through ToggleFee.
    PmStation = new QMenu(DBGStation);
    PmStation->setObjectName(QStringLiteral("PmStation"));
    PmStation->addAction(QStringLiteral("Станционный сбор изм"), this, [this] { ToggleFee(Fee::StTake); });
    PmStation->addAction(QStringLiteral("Услуги п/п изм."), this, [this] { ToggleFee(Fee::Komission); });
    PmStation->addAction(QStringLiteral("Багаж изм."), this, [this] { ToggleFee(Fee::Baggage); });
    DBGStation->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGStation, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PmStation->popup(DBGStation->viewport()->mapToGlobal(p)); });
    v->addWidget(DBGStation, 1);

    auto* info = new QTabWidget(page);
    info->setObjectName(QStringLiteral("PcInfo"));
    info->addTab(buildInfoPage(), QStringLiteral("Информация"));
    // The info tab is capped in height so the grid above keeps most of the page.
    info->setMaximumHeight(90);
    v->addWidget(info);

    // With the SearchOnEveryKey setting on, every edit runs a prefix search. Otherwise the list
    // changes only on F5, which runs LoadStations' fragment search.
    connect(EdFName, &QLineEdit::textEdited, this, [this] {
        if (SearchOnEveryKey(dm_.QSetting()))
            PrefixSearch();
    });
    return page;
}

// The navigator of the station list: no insert and no delete (those are the
// add box and F4).
QWidget* TFmStation::buildNavigator()
{
    // The buttons act on stations_ and DBGStation, which exist by the time any button can be
    // clicked.
    NavStation = new QWidget(this);
    NavStation->setObjectName(QStringLiteral("NavStation"));
    auto* h = new QHBoxLayout(NavStation);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    // The buttons never take keyboard focus, so a click leaves focus where it was; NavPost depends
    // on this to tell whether the grid or its cell editor is active.
    const auto add = [&](const char* name, const QString& text, const QString& tip, auto act) {
        QPushButton* b = formparts::Button(NavStation, name, text);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(32);
        connect(b, &QPushButton::clicked, this, act);
        h->addWidget(b);
    };
    add("NavFirst", QStringLiteral("|<"), QStringLiteral("Первая"), [this] { SetCurrentRow(0); });
    // Clamped at the first row; with no current row, CurrentRow() is -1 and the result is still 0.
    add("NavPrior", QStringLiteral("<"), QStringLiteral("Предыдущая"), [this] { SetCurrentRow(qMax(0, CurrentRow() - 1)); });
    // Clamped at the last row. On an empty list rowCount()-1 is -1, and SetCurrentRow(-1) clears
    // the selection; with no current row and five rows, this goes to row 0.
    add("NavNext", QStringLiteral(">"), QStringLiteral("Следующая"),
        [this] { SetCurrentRow(qMin(stations_->rowCount() - 1, CurrentRow() + 1)); });
    add("NavLast", QStringLiteral(">|"), QStringLiteral("Последняя"), [this] { SetCurrentRow(stations_->rowCount() - 1); });
    // Focuses the grid first, then opens an editor only if the current cell's model flags allow
    // editing, so the name and category cells never open one.
    add("NavEdit", QStringLiteral("▲"), QStringLiteral("Изменить"), [this] {
        DBGStation->setFocus();
        const QModelIndex i = DBGStation->currentIndex();
        if (i.isValid() && (stations_->flags(i) & Qt::ItemIsEditable))
            DBGStation->edit(i);
    });
    // If focus is outside the grid and no cell editor is open, nothing happens.
    add("NavPost", QStringLiteral("✓"), QStringLiteral("Сохранить"), [this] {
        // Leaving the cell's editor stores what it holds.
        if (QWidget* editor = DBGStation->indexWidget(DBGStation->currentIndex()); editor || DBGStation->isAncestorOf(focusWidget()))
            DBGStation->setFocus();
    });
    add("NavCancel", QStringLiteral("✗"), QStringLiteral("Отменить"), [this] { DropGridEdit(DBGStation); });
    // Rereads with the current search text and sort; loadStationList puts the current row back on
    // the same station key.
    add("NavRefresh", QStringLiteral("↻"), QStringLiteral("Обновить"), [this] { LoadStations(); });
    return NavStation;
}

// The two boxes are read-only and are filled only by TakeForMerge: F5 in the grid fills the first
// box and sets MergeKeepId, F7 fills the second and sets MergeDropId.
QWidget* TFmStation::buildMergePage()
{
    TsMerge = new QWidget;
    TsMerge->setObjectName(QStringLiteral("TsMerge"));
    auto* v = new QVBoxLayout(TsMerge);
    v->addWidget(new QLabel(QStringLiteral("Пункт назначения 1 (то что останется )"), TsMerge));
    EdMerge1 = formparts::LineEdit(TsMerge, "EdMerge1", QStringLiteral("F5 - Получить пункт назначения"));
    EdMerge1->setReadOnly(true);
    v->addWidget(EdMerge1);
    v->addWidget(new QLabel(QStringLiteral("Пункт назначения 2 (то что будет удалено)"), TsMerge));
    EdMerge2 = formparts::LineEdit(TsMerge, "EdMerge2", QStringLiteral("F7-Получить пункт назначения"));
    EdMerge2->setReadOnly(true);
    v->addWidget(EdMerge2);
    v->addStretch(1);
    return TsMerge;
}

QWidget* TFmStation::buildInfoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TsInfo"));
    auto* h = new QHBoxLayout(page);
    EdInfoTrip = formparts::LineEdit(page, "EdInfoTrip", QString());
    EdInfoTrip->setReadOnly(true);
    BtnInfoTrip = formparts::Button(page, "BtnInfoTrip", QStringLiteral("Рейс"));
    BtnInfoClear = formparts::Button(page, "BtnInfoClear", QStringLiteral("X"));
    // The date starts at today; the three buttons below hand the work to PickInfoTrip,
    // ClearInfoTrip and ComputeInfo.
    DtInfo = new TDateField(QDate::currentDate(), page);
    DtInfo->setObjectName(QStringLiteral("DtInfo"));
    BtnInfoCalc = formparts::Button(page, "BtnInfoCalc", QStringLiteral("Рассчитать"));
    EdInfo = formparts::LineEdit(page, "EdInfo", QString());
    EdInfo->setReadOnly(true);
    h->addWidget(EdInfoTrip);
    h->addWidget(BtnInfoTrip);
    h->addWidget(BtnInfoClear);
    h->addWidget(DtInfo);
    h->addWidget(BtnInfoCalc);
    h->addWidget(EdInfo, 2);
    connect(BtnInfoTrip, &QPushButton::clicked, this, [this] { PickInfoTrip(); });
    connect(BtnInfoClear, &QPushButton::clicked, this, [this] { ClearInfoTrip(); });
    connect(BtnInfoCalc, &QPushButton::clicked, this, [this] { ComputeInfo(); });
    return page;
}

void TFmStation::showEvent(QShowEvent* e)
{
    TFmBase::showEvent(e);
    // Deferred to the next turn of the event loop, so the focus is set once the window is actually
    // shown; a disabled search box is skipped.
    QTimer::singleShot(0, this, [this] {
        if (EdFName->isEnabled())
            EdFName->setFocus();
    });
}

void TFmStation::cancel()
{
    // Esc in the search, add and rename boxes is theirs (formKeyPress); in a
    // cell being edited it drops the edit; in the grids it closes the screen.
    if (DropGridEdit(DBGStation))
        return;
    reject();
}

// --------------------------------------------------------------- the list

QString TFmStation::stationWhereText() const
{
    // Index 1 of CbFind searches by code, any other index by name. The column is lowercased
    // because the callers lowercase the search text before binding it.
    return CbFind->currentIndex() == 1 ? QStringLiteral("LOWER(KOD)") : QStringLiteral("LOWER(NAME)");
}

// The current key is read before the load, because the reload resets the model. A keepKey of 0
// means "keep whatever is current now".
bool TFmStation::loadStationList(const QString& where, const QVariantList& binds, const QString& order, int keepKey)
{
    const int key = keepKey ? keepKey : CurrentStation();
    QSqlError err;
    // Once RestrictTo has set a station, the caller's where text and binds are ignored and the
    // list holds that one key. For example, RestrictTo(42) loads kStationSelect plus "WHERE
    // STATION = " followed by sqlKey(42), with no order.
    const QString restrict =
        restrictedTo_ ? QStringLiteral("WHERE STATION = %1\n").arg(sqlKey(restrictedTo_)) : QString();
    const bool ok = stations_->load(dm_.DBTrans(), kStationSelect + (restrictedTo_ ? restrict : where) + order,
                                    restrictedTo_ ? QVariantList() : binds, &err);
    // On failure the error is shown and the current row is left as it was.
    if (!ok) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // The row is found again by key, falling back to row 0. On an empty result row 0 is out of
    // range, so SetCurrentRow clears the selection.
    const int row = stations_->rowOfKey(key);
    SetCurrentRow(row >= 0 ? row : 0);
    return true;
}

void TFmStation::LoadStations()
{
    // An empty search box lists every station. Otherwise it lists stations whose name or code
    // contains the text anywhere; for example "ров" also finds names where it sits mid-word.
    const QString text = EdFName->text().trimmed().toLower();
    QString where;
    QVariantList binds;
    if (!text.isEmpty()) {
        where = QStringLiteral("WHERE (%1 LIKE CAST(? AS VARCHAR(210))%2)\n").arg(stationWhereText(), kLikeEscape);
        binds << LikePattern(text, LikeMatch::Fragment);
    }
    // ChSort orders by name; otherwise the list is ordered by the STATION key.
    loadStationList(where, binds, ChSort->isChecked() ? QStringLiteral("ORDER BY NAME") : QStringLiteral("ORDER BY STATION"));
}

void TFmStation::PrefixSearch()
{
    // Unlike LoadStations, the where part is always added, even for an empty text, and the match
    // is anchored at the start. A code search is ordered by KOD.
    const QString text = EdFName->text().trimmed().toLower();
    const bool byCode = CbFind->currentIndex() == 1;
    loadStationList(QStringLiteral("WHERE (%1 LIKE CAST(? AS VARCHAR(210))%2)\n").arg(stationWhereText(), kLikeEscape),
                    {LikePattern(text, LikeMatch::Prefix)},
                    byCode ? QStringLiteral("ORDER BY KOD") : QStringLiteral("ORDER BY NAME"));
}

void TFmStation::RestrictTo(int station)
{
    // Nothing in this form clears restrictedTo_, so every later reload of this form (refresh, add,
    // delete, a conflict reload) shows only this station.
    restrictedTo_ = station;
    loadStationList(QString(), {}, QString(), station);
}

int TFmStation::CurrentRow() const
{
    const QModelIndex i = DBGStation->currentIndex();
    // -1 stands for "no current row" and is what the navigator and the actions test for.
    return i.isValid() ? i.row() : -1;
}

int TFmStation::CurrentStation() const
{
    const int r = CurrentRow();
    // 0 stands for "no station", which is also how loadStationList reads a keepKey of 0.
    return r >= 0 ? stations_->key(r) : 0;
}

void TFmStation::SetCurrentRow(int row)
{
    // Any out-of-range row, -1 included, clears the current index instead of being clamped.
    if (row < 0 || row >= stations_->rowCount()) {
        DBGStation->setCurrentIndex(QModelIndex());
        stationScrolled();
        return;
    }
    // The NAME column is used so the current cell is never an editable one when the row changes.
    DBGStation->setCurrentIndex(stations_->index(row, stations_->columnOf("NAME")));
    DBGStation->scrollTo(DBGStation->currentIndex());
    // Called here as well as from currentRowChanged; the duplicate call is absorbed by
    // stationScrolled's key check.
    stationScrolled();
}

void TFmStation::stationScrolled()
{
    const int station = CurrentStation();
    // Repeated calls for the same key do nothing, so the rename box is not overwritten while the
    // row stays put.
    if (station == shownStation_)
        return;
    shownStation_ = station;
    EdCngName->setText(station ? stations_->text(CurrentRow(), "NAME") : QString());
    // With ChView on, the trip types are reloaded for the newly current station.
    if (ChView->isChecked())
        LoadTripTypes();
    emit CurrentStationChanged(station);
}

bool TFmStation::postStation(int row, const QString& field, const QVariant& value)
{
    // An empty or blank name is refused before any database work; the other fields accept any
    // value here, including null.
    if (field == QLatin1String("NAME") && value.toString().trimmed().isEmpty())
        return false;   // a station without a name is not posted
    // The editor is loaded with the row exactly as it was last read from the model, in
    // kStationColumns order, and then only the one field is changed. Save can then answer
    // Unchanged, or Conflict when the stored row differs.
    TRowEditor ed(QStringLiteral("STATION"), QStringLiteral("STATION"), kStationColumns);
    QVariantList read;
    for (const QString& c : kStationColumns)
        read << stations_->value(row, c);
    ed.load(stations_->key(row), read);
    ed.set(field, value);
    QSqlError err;
    // Done and Unchanged both count as success; Conflict and Failed show a message and return
    // false.
    switch (ed.save(dm_.DbWrTrans(), &err)) {
    case TRowEditor::Save::Done:
    case TRowEditor::Save::Unchanged:
        return true;
    case TRowEditor::Save::Conflict:
        Messages::Show(QStringLiteral(" Информация изменена на другом рабочем месте. Проверьте данные и повторите "),
                       this);
        // Read again once the grid has finished with its editor.
        QTimer::singleShot(0, this, [this] { LoadStations(); });
        return false;
    case TRowEditor::Save::Failed:
        Messages::Show(errorText(err), this);
        return false;
    }
    return false;
}

bool TFmStation::PostStation(int row, const QString& field, const QVariant& value)
{
    // Goes through the model's setData, the same route a grid edit takes, and returns its result.
    return stations_->setData(stations_->index(row, stations_->columnOf(field)), value, Qt::EditRole);
}

bool TFmStation::AddStation()
{
    const QString name = EdName->text().trimmed();
    if (name.isEmpty()) {
        Messages::Show(QStringLiteral("Не указана информация о наименовании "), this);
        return false;
    }
    // The three codes follow the order of CbAddRank's items. qBound maps an index of -1 (no
    // selection) to 0, so the first code is used.
    static const char* ranks[] = {"АС", "ОСТ", "ПОВ"};
    const QString rank = QString::fromUtf8(ranks[qBound(0, CbAddRank->currentIndex(), 2)]);
    QSqlError err;
    int key = 0;
    {
        Transaction tx(dm_.DbWrTrans());
        QSqlQuery q(dm_.DbWrTrans());
        // The insert returns the new key. Everything runs in one write transaction, and a failure
        // at any step ends up in the error branch below.
        bool ok = tx.active()
                  && ::exec(q, QStringLiteral("INSERT INTO STATION (NAME, RANK) VALUES (?, ?) RETURNING STATION"),
                          {name, rank}, &err)
                  && q.next();
        if (ok)
            key = q.value(0).toInt();
        // The query is cleared before the transaction is committed or the block ends, so no open
        // result is left on the connection.
        q = QSqlQuery();
        if (!ok || !tx.commit()) {
            // If the failing step set no error of its own (for example a failed commit or an
            // inactive transaction), the transaction's error is shown instead.
            if (!err.isValid())
                err = tx.lastError();
            Messages::Show(errorText(err), this);
            return false;
        }
    }
    EdName->clear();
    CbAddRank->setCurrentIndex(0);
    // Turning the sort off makes the reload order by STATION key, and the last row is then
    // selected as the newly added one.
    ChSort->setChecked(false);
    LoadStations();
    SetCurrentRow(stations_->rowCount() - 1);
    // The add counts as done only if a nonzero key came back from RETURNING.
    return key != 0;
}

bool TFmStation::RenameStation()
{
    const QString name = EdCngName->text().trimmed();
    const int row = CurrentRow();
    // Needs both a nonblank name and a current row; otherwise nothing is written.
    if (name.isEmpty() || row < 0)
        return false;
    // The name is not editable in the grid: written past its editor.
    if (!postStation(row, QStringLiteral("NAME"), name))
        return false;
    // The model copy is updated by hand, because the save went past the model and nothing is
    // reloaded.
    stations_->setValue(row, QStringLiteral("NAME"), name);
    DBGStation->setFocus();
    return true;
}

bool TFmStation::DeleteStation()
{
    const int row = CurrentRow();
    if (row < 0)
        return false;
    const int station = stations_->key(row);
    // The station stored in the Setting::STATION setting cannot be deleted.
    if (station == dm_.QSetting().integer(Setting::STATION)) {
        Messages::Show(QStringLiteral(" Данная станция не может быть удалена "), this);
        return false;
    }
    if (!Messages::Ask(QStringLiteral("Информация о станции ") + stations_->text(row, "NAME").trimmed()
                           + QStringLiteral(" будет удалена"),
                       false, this))
        return false;
    // The key of the following row is taken before the reload, so the selection can move to that
    // station afterwards. Deleting the last row leaves next at 0, and SetCurrentRow(-1) then
    // clears the selection.
    const int next = row + 1 < stations_->rowCount() ? stations_->key(row + 1) : 0;
    // The deletion itself is done by dm_.DeleteStation; on failure the list is not reloaded.
    if (!dm_.DeleteStation(station))
        return false;
    Messages::Show(QStringLiteral(" Удалено "), this);
    LoadStations();
    const int at = next ? stations_->rowOfKey(next) : -1;
    SetCurrentRow(at);
    return true;
}

bool TFmStation::CycleRank()
{
    const int row = CurrentRow();
    if (row < 0)
        return false;
    const QString rank = stations_->text(row, "RANK").trimmed();
    // Cycles АС to ОСТ to ПОВ and back to АС; a blank or unknown category also becomes АС.
    QString next = QStringLiteral("АС");
    if (rank == QStringLiteral("АС"))
        next = QStringLiteral("ОСТ");
    else if (rank == QStringLiteral("ОСТ"))
        next = QStringLiteral("ПОВ");
    // The category is not editable by typing: write it past the grid's editor.
    if (!postStation(row, QStringLiteral("RANK"), next))
        return false;
    stations_->setValue(row, QStringLiteral("RANK"), next);
    return true;
}

bool TFmStation::ToggleFee(Fee fee)
{
    const int row = CurrentRow();
    if (row < 0)
        return false;
    // Selects which of the three fix flags to flip; any value other than StTake or Komission falls
    // to the baggage flag.
    const QString field = fee == Fee::StTake      ? QStringLiteral("ST_TAKE_FIX")
                          : fee == Fee::Komission ? QStringLiteral("KOMISSION_FIX")
                                                  : QStringLiteral("BAGGAGE_FIX");
    // Only "T" turns into "F"; any other value, empty or null included, turns into "T".
    const QString now = stations_->text(row, field) == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T");
    if (!postStation(row, field, now))
        return false;
    // The model copy is updated so the "изм." column repaints without a reload.
    stations_->setValue(row, field, now);
    return true;
}

bool TFmStation::PickCurrent()
{
    const int row = CurrentRow();
    // Only works when PickingStation is set and a row is current. On success it stores the key and
    // name, then closes the dialog as accepted.
    if (!PickingStation || row < 0)
        return false;
    PickedStationId = stations_->key(row);
    PickedStationName = stations_->text(row, "NAME");
    accept();
    return true;
}

void TFmStation::TakeForMerge(bool keep)
{
    const int row = CurrentRow();
    // The lower tabs switch to the merge page even when there is no current row; in that case the
    // ids and boxes are left as they were.
    PcLower->setCurrentWidget(TsMerge);
    if (row < 0)
        return;
    (keep ? MergeKeepId : MergeDropId) = stations_->key(row);
    (keep ? EdMerge1 : EdMerge2)->setText(stations_->text(row, "NAME"));
}

void TFmStation::ExportGrid()
{
    // Reached through Ctrl+E in the grid; the spreadsheet goes under the configured pdfDir.
    ExportGridToSpreadsheet(*DBGStation, dm_.Config().pdfDir);
}

// ------------------------------------------------------------------- keys

bool TFmStation::formKeyPress(QWidget* target, QKeyEvent* e)
{
    // Returns true when the key was handled here and must not reach the target. "Plain" ignores
    // only the keypad modifier, so the numpad Enter behaves like Return.
    const int key = e->key();
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdFName && plain) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves to the grid only if the list has rows, but the key is taken in either
            // case.
            if (stations_->rowCount() > 0)
                DBGStation->setFocus();
            return true;
        case Qt::Key_Escape: EdFName->clear(); return true;
        case Qt::Key_F5: LoadStations(); return true;
        case Qt::Key_F7: ChSort->setChecked(!ChSort->isChecked()); return true;
        // F9 copies the search text into the add box, and F8 in the add box copies it back, so the
        // two boxes can trade a name.
        case Qt::Key_F9:
            EdName->setText(EdFName->text());
            EdName->setFocus();
            return true;
        default: return false;
        }
    }
    if (target == EdName && plain) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: AddStation(); return true;
        case Qt::Key_Escape: EdName->clear(); return true;
        // Cycles through the three categories; for example, index 2 becomes (2+1)%3 = 0.
        case Qt::Key_F7: CbAddRank->setCurrentIndex((CbAddRank->currentIndex() + 1) % 3); return true;
        case Qt::Key_F8:
            EdFName->setText(EdName->text());
            EdFName->setFocus();
            return true;
        default: return false;
        }
    }
    if (target == EdCngName && plain) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: RenameStation(); return true;
        case Qt::Key_Escape: DBGStation->setFocus(); return true;
        case Qt::Key_F8: EdFName->setFocus(); return true;
        case Qt::Key_F9: EdName->setFocus(); return true;
        default: return false;
        }
    }
    // Keys of the grid itself; while a cell is edited the editor has them.
    if (target == DBGStation) {
        if (stationKeyPress(e))
            return true;
    }
    if ((target == DBGGroup && enter) || (target == DBGMember && enter))
        return true;   // a group is never handed back as a station
    // Enter in these boxes moves focus to the next field instead of being passed to the dialog.
    if ((target == EdType || target == EdStTake || target == EdKomission || target == EdBaggage
         || target == EdRetPrice || target == DtTypeBegin)
        && enter) {
        focusNextChild();
        return true;
    }
    // Enter in the group name box adds the group; Enter in the code search box runs the code group
    // search.
    if (target == EdGroup && enter) {
        AddGroup();
        return true;
    }
    if (target == EdKodFind && enter) {
        FindCodeGroups();
        return true;
    }
    return false;
}

bool TFmStation::stationKeyPress(QKeyEvent* e)
{
    const int key = e->key();
    // The keypad modifier is dropped so that digits from the numpad count as unmodified.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+E is the only modified key handled; every other key with a modifier is passed on.
    if (mods == Qt::ControlModifier && key == Qt::Key_E) {
        ExportGrid();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Return:
    // Enter picks the current station, which does nothing outside pick mode; the key is taken
    // either way.
    case Qt::Key_Enter: PickCurrent(); return true;
    case Qt::Key_F3: EdCngName->setFocus(); return true;
    case Qt::Key_F4: DeleteStation(); return true;
    case Qt::Key_F5: TakeForMerge(true); return true;
    case Qt::Key_F6: CycleRank(); return true;
    case Qt::Key_F7: TakeForMerge(false); return true;
    default: break;
    }
    // Typing starts an edit only where the column takes it: nothing in the
    // name and category columns.
    const QModelIndex cur = DBGStation->currentIndex();
    // Only printable keys are filtered. For example, typing "a" on the code column is swallowed,
    // while "5" passes and opens CodeDelegate's digit-only editor.
    if (cur.isValid() && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        const QString field = stations_->column(cur.column()).field;
        if (field == QLatin1String("NAME") || field == QLatin1String("RANK"))
            return true;
        if (field == QLatin1String("KOD") && !e->text().at(0).isDigit())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- openers

void TFmStation::ShowStation(TDmSt& dm, int station, QWidget* parent)
{
    // Modal, maximized and restricted to the one station, so the list shows only that row.
    TFmStation fm(dm, parent);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    fm.RestrictTo(station);
    fm.exec();
}

TFmStation::TPicked TFmStation::PickStation(TDmSt& dm, const QString& initial, QWidget* parent)
{
    // Any starting text goes into the search box with the cursor at its end, and LoadStations runs
    // a fragment search on it. The returned pair is PickedStationId and PickedStationName as they
    // stand after the dialog closes.
    TFmStation fm(dm, parent);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    if (!initial.trimmed().isEmpty()) {
        fm.EdFName->setText(initial);
        fm.EdFName->setCursorPosition(int(initial.size()));
    }
    fm.LoadStations();
    fm.exec();
    return {fm.PickedStationId, fm.PickedStationName};
}

// ---------------------------------------------------------------- exports

bool TFmStation::ExportDbf()
{
    // An empty list returns false without a message. Each row contributes its key and its trimmed
    // name.
    if (stations_->rowCount() == 0)
        return false;
    QVector<TStationRow> rows;
    rows.reserve(stations_->rowCount());
    for (int r = 0; r < stations_->rowCount(); ++r)
        rows.push_back({stations_->key(r), stations_->text(r, "NAME").trimmed()});
    // The file is always named station.dbf and sits in the folder that StationDbfFolder gives for
    // this connection; AppendStationsDbf fills why when it fails.
    const QString path = QDir(StationDbfFolder(dm_)).filePath(QStringLiteral("station.dbf"));
    QString why;
    if (!AppendStationsDbf(path, rows, &why)) {
        Messages::Show(QStringLiteral(" Ошибка при записи файла ") + path + QStringLiteral(": ") + why + QLatin1Char(' '),
                       this);
        return false;
    }
    Messages::Show(QStringLiteral(" Выполнено: ") + path + QLatin1Char(' '), this);
    return true;
}

bool TFmStation::ExportSite()
{
    // Nothing is sent unless the user confirms; the result is whatever ExportStations returns.
    if (!Messages::Ask(QStringLiteral("Отправить информацию на сайт "), false, this))
        return false;
    return ExportStations(dm_);
}
