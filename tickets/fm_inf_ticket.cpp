/*
 * A dialog that shows everything known about one ticket, found either by its ticket number or by a
 * receipt number together with the desk that printed it. The constructor builds the entry fields
 * and one bold value label per shown item, registering each label under a name in values_. load
 * clears every label, runs one joined statement and writes the formatted columns into those labels
 * by name. The Enter key in the entry fields starts the lookups. ShowTicketInfo opens the dialog
 * modally and can load a ticket first.
 */
#include "tickets/fm_inf_ticket.h"

#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "db/sql.h"
#include "ui/common/input_rules.h"
#include "util/utils.h"

namespace {

// The ticket with every name it shows, in one statement. The station of sale
// is the station whose code is "0" + STATION, when STATION is set.
const QString kTicketSql = QStringLiteral(
    "SELECT FIRST 1 T.TICKET, T.CHECK_INF, T.CHECKOUT, T.DAT, T.SEAT, T.TIME_DEPT, T.PRICE, T.ST_TAKE,\n"
    "  T.KOMISSION, T.PRICE_BAG, T.ITOGO, T.RET_TICKET, T.PREV_TICKET, T.PREV_TICKET_KOD, T.PREV_TICKET_FIO,\n"
    "  T.BUYOUT_PREV, C.NAME AS NAME_CASHIER, W.DAT AS DAT_OUT, R.NAME AS NAME_ROUTE, K.NOMER AS NOMER,\n"
    "  P.NAME AS NAME_CARRIER, S.NAME AS NAME_STATION\n"
    "FROM TICKET T\n"
    "LEFT JOIN CASHIER C ON C.CASHIER = T.CASHIER\n"
    "LEFT JOIN CRUISE_WORK W ON W.CRUISE_WORK = T.CRUISE_WORK\n"
    "LEFT JOIN CRUISE K ON K.CRUISE = W.CRUISE\n"
    "LEFT JOIN ROUTE R ON R.ROUTE = K.ROUTE\n"
    "LEFT JOIN CARRIER P ON P.CARRIER = W.CARRIER\n"
    "LEFT JOIN STATION S ON T.STATION <> 0 AND S.KOD = '0' || T.STATION\n");

// Labelled values: the label, the name of the value, the minimum width in digits.
struct Field {
    // The value name is the key in values_ that load uses to fill the label; it is not always a
    // column name of the statement.
    const char* label;
    const char* name;
    // The minimum width of the value label, counted in widths of the digit 0.
    int width;
};

// The order of this table is the order of rows in the main grid.
const Field kFields[] = {
    {"ЧЕК", "CHECK_INF", 8},
    {"КАССА", "CHECKOUT", 6},
    {"КАССИР", "NameCashier", 24},
    {"ПРОДАНО", "DAT", 16},
    {"МЕСТО", "SEAT", 6},
    {"МАРШРУТ", "NameRoute", 30},
    {"ОТПРАВЛЕНИЕ", "Dat_Out", 16},
    {"НОМЕР", "Nomer", 8},
    {"ПЕРЕВОЗЧИК", "NameCarrier", 24},
    {"УСЛ ПЕРЕВ", "PRICE", 10},
    {"СТ СБОР", "ST_TAKE", 10},
    {"КОМИС", "KOMISSION", 10},
    {"БАГАЖ", "PRICE_BAG", 10},
    {"ИТОГО", "ITOGO", 10},
    {"ИНФОРМАЦИЯ О ВОЗВРАТЕ БИЛЕТА", "RET_TICKET", 10},
};

// The reservation tab's fields. Their width is not applied to the labels.
const Field kBron[] = {
    {"Вид брони", "PREV_TICKET", 6},
    {"Код брони", "PREV_TICKET_KOD", 10},
    {"Информация по брони", "PREV_TICKET_FIO", 30},
    {"Информация по выкупу брони", "BUYOUT_PREV", 30},
};

// NULL gives an empty string; any other value is shown with two decimals, so 12 becomes "12.00".
QString money(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }

// NULL gives an empty string; any other value is shown trimmed.
QString plain(const QVariant& v) { return v.isNull() ? QString() : TrimmedText(v); }

} // namespace

TFmInf_Ticket::TFmInf_Ticket(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmInf_Ticket"));
    setWindowTitle(QStringLiteral("Вся информация о билете"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setEscCancels(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    // Each number field is a caption followed by an edit box of at most 9 characters, about 12
    // digits wide. Nine digits keep every accepted value within int for toInt.
    auto numberField = [this, top](const char* name, const QString& label, const QString& hint) {
        top->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setStatusTip(hint);
        e->setMaxLength(9);
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
        top->addWidget(e);
        return e;
    };
    EdTicket = numberField("EdTicket", QStringLiteral("Билет"),
                           QStringLiteral("Уникальный номер записи Укажите и нажмите Enter"));
    InputRules::Attach(EdTicket, InputRules::Rule::Whole);
    top->addSpacing(12);
    EdCheck = numberField("EdCheck", QStringLiteral("Чек"),
                          QStringLiteral("Номер чека Укажите, затем кассу, и нажмите Enter"));
    InputRules::Attach(EdCheck, InputRules::Rule::Whole);
    // Desk 0 is a real desk: a lone 0 is accepted here.
    EdCheckOut = numberField("EdCheckOut", QStringLiteral("Касса"),
                             QStringLiteral("Номер кассы, напечатавшей чек Укажите и нажмите Enter"));
    // A lone 0 or a number without leading zeros is accepted: "0" and "12" pass, "07" does not.
    EdCheckOut->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("0|[1-9][0-9]{0,8}")),
                                                             EdCheckOut));
    top->addStretch(1);

    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int line = 0;
    for (const Field& f : kFields) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), this), line, 0);
        // value registers the label in values_, which is how load can find it later.
        QLabel* v = value(QString::fromLatin1(f.name));
        v->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * f.width);
        grid->addWidget(v, line++, 1);
    }
    // The station of sale spans both columns and has no caption of its own.
    QLabel* station = value(QStringLiteral("NameStation"));
    station->setToolTip(QStringLiteral("Станция продажи билета"));
    grid->addWidget(station, line++, 0, 1, 2);
    // Only a heading is shown for the extra baggage purchase; no value is attached to it.
    grid->addWidget(new QLabel(QStringLiteral("ИНФОРМАЦИЯ О ДОП ПОКУПКЕ БАГАЖА"), this), line++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TsBron = new QWidget(PageControl);
    TsBron->setObjectName(QStringLiteral("TsBron"));
    auto* bron = new QGridLayout(TsBron);
    line = 0;
    for (const Field& f : kBron) {
        bron->addWidget(new QLabel(QString::fromUtf8(f.label), TsBron), line, 0);
        // The reservation labels belong to TsBron but go into the same values_ map, so load fills
        // them too.
        QLabel* v = value(QString::fromLatin1(f.name), TsBron);
        bron->addWidget(v, line++, 1);
    }
    bron->setColumnStretch(1, 1);
    PageControl->addTab(TsBron, QStringLiteral("Бронь"));
    TsRet = new QWidget(PageControl);
    TsRet->setObjectName(QStringLiteral("TsRet"));
    PageControl->addTab(TsRet, QStringLiteral("Возврат"));
    PageControl->setCurrentWidget(TsBron);
    outer->addWidget(PageControl, 1);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    setEnterOrder({EdTicket});
    resize(720, 620);
}

TFmInf_Ticket::~TFmInf_Ticket() = default;

// A second label registered under the same name replaces the first in values_. The object name
// "DBText" + name lets the label be found by name.
QLabel* TFmInf_Ticket::value(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent ? parent : this);
    l->setObjectName(QStringLiteral("DBText") + name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    values_.insert(name, l);
    return l;
}

QString TFmInf_Ticket::Shown(const QString& name) const
{
    // An unknown name gives an empty string.
    QLabel* l = values_.value(name);
    return l ? l->text() : QString();
}

void TFmInf_Ticket::ShowTicketInfo(TDmSt& dm, int ticket, QWidget* parent)
{
    // The dialog lives on the stack and is closed when exec returns. A ticket number of 0 or below
    // opens an empty form for typing.
    TFmInf_Ticket fm(dm, parent);
    if (ticket > 0) {
        fm.EdTicket->setText(QString::number(ticket));
        fm.LoadTicket(ticket);
    }
    fm.exec();
}

void TFmInf_Ticket::LoadTicket(int ticket)
{
    load(QStringLiteral("WHERE T.TICKET = ?"), {ticket});
}

void TFmInf_Ticket::FindByReceipt(int check, int desk)
{
    // The statement takes only the first row, and ordering by TICKET makes that the lowest ticket
    // number on the receipt.
    load(QStringLiteral("WHERE T.CHECK_INF = ? AND T.CHECKOUT = ?\nORDER BY T.TICKET"), {check, desk});
}

void TFmInf_Ticket::load(const QString& where, const QVariantList& binds)
{
    // All labels are cleared and shown_ is reset first, so a failed or empty lookup leaves a blank
    // form.
    for (QLabel* l : std::as_const(values_))
        l->clear();
    shown_ = 0;
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    if (!::exec(q, kTicketSql + where, binds) || !q.next())
        return;
    const QSqlRecord rec = q.record();
    // Columns are looked up by name through the record rather than by position.
    auto v = [&](const char* column) { return q.value(rec.indexOf(QLatin1String(column))); };
    auto set = [this](const char* name, const QString& text) { values_.value(QLatin1String(name))->setText(text); };
    shown_ = v("TICKET").toInt();
    for (const char* c : {"CHECK_INF", "CHECKOUT", "SEAT", "RET_TICKET", "PREV_TICKET", "PREV_TICKET_KOD",
                          "PREV_TICKET_FIO", "BUYOUT_PREV"})
        set(c, plain(v(c)));
    for (const char* c : {"PRICE", "ST_TAKE", "KOMISSION", "PRICE_BAG", "ITOGO"})
        set(c, money(v(c)));
    const QDateTime sold = v("DAT").toDateTime();
    set("DAT", sold.isValid() ? sold.toString(QStringLiteral("dd.MM.yy HH:mm")) : QString());
    // The departure joins the sheet's date and the ticket's time; whichever is missing is left
    // out.
    const QDate out = v("DAT_OUT").toDate();
    const QTime dep = v("TIME_DEPT").toTime();
    QStringList departure;
    if (out.isValid())
        departure << out.toString(QStringLiteral("dd.MM.yy"));
    if (dep.isValid())
        departure << dep.toString(QStringLiteral("HH:mm"));
    set("Dat_Out", departure.join(QLatin1Char(' ')));
    set("NameCashier", plain(v("NAME_CASHIER")));
    set("NameRoute", plain(v("NAME_ROUTE")));
    set("Nomer", plain(v("NOMER")));
    set("NameCarrier", plain(v("NAME_CARRIER")));
    set("NameStation", plain(v("NAME_STATION")));
    // The ticket field is rewritten with the ticket found, so a receipt search also shows the
    // ticket number.
    EdTicket->setText(QString::number(shown_));
}

bool TFmInf_Ticket::formKeyPress(QWidget* target, QKeyEvent* e)
{
    // Only Enter without modifiers, or with just the keypad modifier, is handled here.
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (target == EdTicket) {
        const QString t = EdTicket->text().trimmed();
        // An empty ticket field is ignored, but the key is still consumed.
        if (!t.isEmpty())
            LoadTicket(t.toInt());
        return true;
    }
    if (target == EdCheck) {
        // A receipt search needs both numbers. When the desk is missing, focus moves to the desk
        // field; otherwise the search runs if a receipt number is present.
        if (EdCheckOut->text().trimmed().isEmpty())
            EdCheckOut->setFocus(Qt::OtherFocusReason);
        else if (!EdCheck->text().trimmed().isEmpty())
            FindByReceipt(EdCheck->text().trimmed().toInt(), EdCheckOut->text().trimmed().toInt());
        return true;
    }
    if (target == EdCheckOut) {
        // The desk field mirrors the receipt field: it moves focus to a missing receipt number, or
        // else searches.
        if (EdCheck->text().trimmed().isEmpty())
            EdCheck->setFocus(Qt::OtherFocusReason);
        else if (!EdCheckOut->text().trimmed().isEmpty())
            FindByReceipt(EdCheck->text().trimmed().toInt(), EdCheckOut->text().trimmed().toInt());
        return true;
    }
    // Keys on any other widget get the default handling.
    return false;
}
