/*
 * A non-modal screen that lists the trip types of one station from TYPE_CRUISE, newest key first.
 * An entry row inserts a new type, and a button deletes the current one after confirmation. Each
 * successful insert or delete reloads the whole list. Values typed into the grid's editable
 * columns pass through the model's writer into post. post normalises fee text, rebuilds the row as
 * last read and saves the one changed field through TRowEditor; a conflict reloads the list once
 * the current event has finished. Ctrl+E exports the grid, Enter in the short-name box saves, and
 * Esc first drops a cell edit before it closes the screen.
 */
#include "schedule/fm_type_cruise.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/row_editor.h"
#include "db/sql.h"
#include "schedule/record_model.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"

namespace {
// The fields TRowEditor reads and may write; post fills its read list in this same order, so the
// two stay aligned.
const QStringList kColumns = {"NAME", "SHORT", "ST_TAKE", "KOMISSION", "BAGGAGE"};

// Null gives empty text; otherwise the date is shown as two-digit day, month and year separated by
// dots.
QVariant shortDate(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yy"));
}
} // namespace

TFmTypeCruise::TFmTypeCruise(TDmSt& dm, int station, QWidget* parent) : TFmBase(parent), dm_(dm), station_(station)
{
    setObjectName(QStringLiteral("FmTypeCruise"));
    setWindowTitle(QStringLiteral("Типы рейсов"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The widget is deleted when closed, so the pointer returned by ShowTripTypes must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);

    // The station tool bar: the screen is always opened for a station, so it
    // only shows its name.
    auto* bar = new QHBoxLayout;
    BtnStation = new QPushButton(QStringLiteral("Автостанция F2"), this);
    BtnStation->setObjectName(QStringLiteral("BtnStation"));
    EdStation = new QLineEdit(this);
    EdStation->setObjectName(QStringLiteral("EdStation"));
    EdStation->setReadOnly(true);
    BtnStationClear = new QPushButton(QStringLiteral("X"), this);
    BtnStationClear->setObjectName(QStringLiteral("BtnStationClear"));
    bar->addWidget(BtnStation);
    bar->addWidget(EdStation, 1);
    bar->addWidget(BtnStationClear);
    v->addLayout(bar);
    // The station bar only shows the station; none of its controls can be used here.
    for (QWidget* w : {static_cast<QWidget*>(BtnStation), static_cast<QWidget*>(EdStation),
                       static_cast<QWidget*>(BtnStationClear)})
        w->setEnabled(false);

    // Builds a display function for the named fee field, e.g. a stored 12.5 is shown as "12.50"
    // through MoneyText.
    const auto money = [](const char* f) {
        return [f](const TRecordModel& m, int r) { return MoneyText(m.value(r, QString::fromLatin1(f))); };
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The model's key is TYPE_CRUISE; RET_PRICE and the two dates are shown but cannot be edited.
    types_ = new TRecordModel(
        QStringLiteral("TYPE_CRUISE"),
        {
            {QStringLiteral("Наименование"), QStringLiteral("NAME"), {}, true},
            {QStringLiteral("Кратко"), QStringLiteral("SHORT"), {}, true},
            {QStringLiteral("Ст сбор"), QStringLiteral("ST_TAKE"), money("ST_TAKE"), true, right},
            {QStringLiteral("Усл. п/п"), QStringLiteral("KOMISSION"), money("KOMISSION"), true, right},
            {QStringLiteral("Багаж"), QStringLiteral("BAGGAGE"), money("BAGGAGE"), true, right},
            {QStringLiteral("% Удержания"), QStringLiteral("RET_PRICE"), money("RET_PRICE"), false, right},
            {QStringLiteral("Начало "), QStringLiteral("DAT_BEGIN"),
             [](const TRecordModel& m, int r) { return shortDate(m.value(r, "DAT_BEGIN")); }},
            {QStringLiteral("Окончание"), QStringLiteral("DAT_END"),
             [](const TRecordModel& m, int r) { return shortDate(m.value(r, "DAT_END")); }},
        },
        this);
    // SHORT is trimmed and cut to 3 characters in place, e.g. " ABCD " becomes "ABC". Because val
    // is a reference, setData then keeps the shortened value in the row.
    types_->setWriter([this](int row, const QString& f, QVariant& val) {
        if (f == QLatin1String("SHORT") && !val.isNull())
            val = val.toString().trimmed().left(3);
        return post(row, f, val);
    });
    DBGTypes = MakeGrid(this, "DBGTypes", QStringLiteral("Enter/DblClick - Выбор Esc - Выход"), types_);
    // With no double-click trigger, cell editing starts only with the edit key or by typing.
    DBGTypes->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGTypes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(DBGTypes, 1);

    auto* entry = new QHBoxLayout;
    EdFullName = new QLineEdit(this);
    EdFullName->setObjectName(QStringLiteral("EdFullName"));
    EdFullName->setStatusTip(QStringLiteral("Укажите полное наименование"));
    EdFullName->setMaxLength(50);
    EdShortName = new QLineEdit(this);
    EdShortName->setObjectName(QStringLiteral("EdShortName"));
    EdShortName->setStatusTip(QStringLiteral("Укажите краткое наименование (не более 3 символов)"));
    EdShortName->setMaxLength(3);
    BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
    // Auto-default is turned off so that Enter is not taken by either button; formKeyPress decides
    // what Enter does.
    for (QPushButton* b : {BtnSave, BtnDelete})
        b->setAutoDefault(false);
    entry->addWidget(EdFullName, 3);
    entry->addWidget(EdShortName, 1);
    entry->addWidget(BtnSave);
    entry->addWidget(BtnDelete);
    v->addLayout(entry);
    auto* status = new QStatusBar(this);
    v->addWidget(status);
    setStatusBar(status);
    setEnterOrder({EdFullName, EdShortName});
    connect(BtnSave, &QPushButton::clicked, this, [this] { SaveType(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { DeleteType(); });

    // A station of 0 or less leaves the name box empty, but it is still used in the select.
    if (station_ > 0)
        EdStation->setText(dm_.StationName(station_));
    LoadTypes();
}

TFmTypeCruise::~TFmTypeCruise() = default;

TFmTypeCruise* TFmTypeCruise::ShowTripTypes(TDmSt& dm, int station, QWidget* parent)
{
    auto* fm = new TFmTypeCruise(dm, station, parent);
    fm->setWindowState(fm->windowState() | Qt::WindowMaximized);
    fm->show();
    return fm;
}

void TFmTypeCruise::LoadTypes()
{
    QSqlError err;
    if (!types_->load(dm_.DBTrans(),
                      QStringLiteral("SELECT * FROM TYPE_CRUISE\nWHERE STATION = %1\nORDER BY TYPE_CRUISE DESC")
                          .arg(sqlKey(station_)),
                      {}, &err))
        Messages::Show(errorText(err), this);
    if (types_->rowCount() > 0)
        DBGTypes->setCurrentIndex(types_->index(0, 0));
}

bool TFmTypeCruise::SaveType()
{
    const QString name = EdFullName->text().trimmed();
    const QString shortName = EdShortName->text().trimmed();
    // Both names are required after trimming; nothing is written when either is blank.
    if (name.isEmpty()) {
        Messages::Show(QStringLiteral("Отсутствует информация о полном наименовании "), this);
        return false;
    }
    if (shortName.isEmpty()) {
        Messages::Show(QStringLiteral("Отсутствует информация о кратком наименовании "), this);
        return false;
    }
    QSqlError err;
    // Only STATION and the two names are inserted; the fees are left unset by this statement.
    if (!execOn(dm_.DbWrTrans(), QStringLiteral("INSERT INTO TYPE_CRUISE (STATION, NAME, SHORT) VALUES (?, ?, ?)"),
                {station_, name, shortName}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // The boxes are cleared only after a successful insert, so a failed one keeps what was typed.
    EdFullName->clear();
    EdShortName->clear();
    LoadTypes();
    DBGTypes->setFocus();
    return true;
}

bool TFmTypeCruise::DeleteType()
{
    const QModelIndex cur = DBGTypes->currentIndex();
    // With no current row, or when the question is declined, nothing is deleted and false is
    // returned.
    if (!cur.isValid() || !Messages::Ask(QStringLiteral("Информация будет удалена "), false, this))
        return false;
    QSqlError err;
    if (!execOn(dm_.DbWrTrans(),
                QStringLiteral("DELETE FROM TYPE_CRUISE\nWHERE TYPE_CRUISE = %1").arg(sqlKey(types_->key(cur.row()))), {},
                &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    LoadTypes();
    return true;
}

void TFmTypeCruise::ExportGrid()
{
    ExportGridToSpreadsheet(*DBGTypes, dm_.Config().pdfDir);
}

// This goes through setData, as a grid edit does. An unknown or read-only field fails, because
// columnOf gives -1 and the index is invalid. Blank text becomes null, and an unchanged value
// returns true without writing.
bool TFmTypeCruise::PostType(int row, const QString& field, const QVariant& value)
{
    return types_->setData(types_->index(row, types_->columnOf(field)), value, Qt::EditRole);
}

bool TFmTypeCruise::post(int row, const QString& field, const QVariant& value)
{
    QVariant v = value;
    // For a fee, a comma decimal is accepted, e.g. "12,5" becomes 12.5. Unparsable text returns
    // false, so the model keeps its old value. A null value passes through unchanged.
    if (field == QLatin1String("ST_TAKE") || field == QLatin1String("KOMISSION") || field == QLatin1String("BAGGAGE")) {
        bool ok = true;
        if (!v.isNull())
            v = v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return false;
    }
    // The editor gets the row exactly as last read plus the one changed field, so the save can
    // tell an unchanged value from a row changed elsewhere.
    TRowEditor ed(QStringLiteral("TYPE_CRUISE"), QStringLiteral("TYPE_CRUISE"), kColumns);
    QVariantList read;
    for (const QString& c : kColumns)
        read << types_->value(row, c);
    ed.load(types_->key(row), read);
    ed.set(field, v);
    QSqlError err;
    switch (ed.save(dm_.DbWrTrans(), &err)) {
    case TRowEditor::Save::Done:
    case TRowEditor::Save::Unchanged: return true;
    case TRowEditor::Save::Conflict:
        Messages::Show(QStringLiteral(" Информация изменена на другом рабочем месте. Проверьте данные и повторите "),
                       this);
        // The reload is deferred because post runs inside setData, and resetting the model there
        // would pull the rows out from under the edit in progress.
        QTimer::singleShot(0, this, [this] { LoadTypes(); });
        return false;
    case TRowEditor::Save::Failed: Messages::Show(errorText(err), this); return false;
    }
    return false;
}

void TFmTypeCruise::cancel()
{
    // Esc in a cell being edited drops the edit; elsewhere it closes.
    if (!DropGridEdit(DBGTypes))
        close();
}

bool TFmTypeCruise::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    // Ctrl+E is recognised with or without the keypad flag; any other added modifier means no
    // match.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && key == Qt::Key_E) {
        ExportGrid();
        return true;
    }
    if (target == EdShortName && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        SaveType();
        return true;
    }
    return false;
}
