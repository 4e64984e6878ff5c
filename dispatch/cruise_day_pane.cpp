#include "dispatch/cruise_day_pane.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/seats.h"
#include "dispatch/cruise_day_models.h"
#include "ui/common/form_base.h"
#include "ui/common/input_rules.h"
#include "ui/common/messages.h"
#include "util/keyboard.h"

namespace {

using Col = TTripSheet::Col;

const QString kRo = QStringLiteral("РО");
const QString kRs = QStringLiteral("РС");

bool plainKey(const QKeyEvent* e) { return !(e->modifiers() & ~Qt::KeypadModifier); }
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// A typed character that opens a pick list: anything above the code 96
// (lower-case Latin letters, every Cyrillic letter).
bool opensList(const QKeyEvent* e)
{
    if (!plainKey(e) && e->modifiers() != Qt::ShiftModifier)
        return false;
    const QString t = e->text();
    return t.size() == 1 && t.at(0).unicode() > 96 && t.at(0).isPrint();
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setStatusTip(hint);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QString seatText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

} // namespace

void Tint(QWidget* w, const QColor& color, bool bold)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
    if (bold) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
}

const QVector<TCruiseDispatchPane::Reason>& TCruiseDispatchPane::Reasons()
{
    static const QVector<Reason> reasons = {
        {QStringLiteral("С1 - СРЫВ РЕЙСА"), QStringLiteral("C1")},
        {QStringLiteral("С2 - СРЫВ ПО ТЕХН. НЕИСПР."), QStringLiteral("C2")},
        {QStringLiteral("С3 - ОКОНЧАНИЕ РАЗРЕШЕНИЯ"), QStringLiteral("C3")},
        {QStringLiteral("С4 - СРЫВ ПО БЕЗДОРОЖЬЮ"), QStringLiteral("C4")},
        {QStringLiteral("С5 - ОТМЕНА ПО Т/Ф"), QStringLiteral("C5")},
        {QStringLiteral("С6 - ФОРС-МАЖОР "), QStringLiteral("C6")},
        {QStringLiteral("С7 - СРЫВ ТРАНЗИТНОГО РЕЙСА"), QStringLiteral("C7")},
        {QStringLiteral("С8 - НЕЗАЕЗД"), QStringLiteral("C8")},
        {QStringLiteral("С9 - НЕОПЛАТА АС услуг"), QStringLiteral("C9")},
    };
    return reasons;
}

TCruiseDispatchPane::TCruiseDispatchPane(TDmSt& dm, TCruiseDayHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("Диспетчерский журнал"), parent), dm_(dm), host_(host)
{
    setObjectName(QStringLiteral("GbCruise_Work"));
    setStatusTip(QStringLiteral("Enter-БУЛ F8-Гос номер F9-Рейсы F10-ВЫХОД"));
    models_ = new TPickModel({QStringLiteral("Марка автобуса")}, this);
    carriers_ = new TPickModel({QStringLiteral("Перевозчик")}, this);
    buses_ = new TPickModel({QStringLiteral("Номер"), QStringLiteral("Марка автомобиля"),
                             QStringLiteral("Перевозчик"), QStringLiteral("Код")},
                            this);
    build();
    hideLists();
}

QTableView* TCruiseDispatchPane::makeGrid(const char* name, TPickModel* model, const QString& hint)
{
    auto* g = new QTableView(this);
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    g->setStatusTip(hint);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

void TCruiseDispatchPane::build()
{
    auto* outer = new QVBoxLayout(this);
    LTitle = new QLabel(this);
    LTitle->setObjectName(QStringLiteral("LTitle"));
    {
        QFont f = LTitle->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        LTitle->setFont(f);
    }
    outer->addWidget(LTitle);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The fields, in their tab order.
    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addLayout(form);

    EdMark_Bus = makeEdit(this, "EdMark_Bus",
                          QStringLiteral("Enter - к перевозчику Del - срыв рейса F2 - справочник марок машин F9 - "
                                         "рейсы F10 - ВЫХОД"));
    EdMark_Bus->setReadOnly(true);
    DBESeat = makeEdit(this, "DBESeat",
                       QStringLiteral("Изменить к-во мест Enter - Перевозчик F8-Марка автомобиля F9-Рейсы F10-Выход  "
                                      "F11-Доп места"),
                       4);
    InputRules::Attach(DBESeat, InputRules::Rule::Whole);
    DBEDop_Seat = makeEdit(this, "DBEDop_Seat",
                           QStringLiteral("Enter-Доп места Enter-Подтвердить F9-Рейсы F10-ВЫХОД"), 4);
    InputRules::Attach(DBEDop_Seat, InputRules::Rule::Whole);
    EdCarrier = makeEdit(this, "EdCarrier",
                         QStringLiteral("F2 - изменить F3-Выбор автобусов F7-Записать F8-Марка автобуса F9 - к рейсам "
                                        "F10 - ВЫХОД"));
    EdCarrier->setReadOnly(true);
    DBENomer_Bus = makeEdit(this, "DBENomer_Bus",
                            QStringLiteral("Enter-к ФИО водителя F2-Выбор автобусов F8-Перевозчик F9-к рейсам F10-ВЫХОД"),
                            10);
    DBEFio_Driver = makeEdit(this, "DBEFio_Driver", QStringLiteral("Enter-БУЛ F8-Гос номер F9-Рейсы F10-ВЫХОД"), 60);
    DBEBul = makeEdit(this, "DBEBul", QStringLiteral("F7 - ЗАПИСАТЬ F8-ФИО Водителя F9-Рейсы F10-ВЫХОД"), 7);

    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    DBESeat->setMaximumWidth(digit * 8);
    DBEDop_Seat->setMaximumWidth(digit * 8);
    DBEBul->setMaximumWidth(digit * 12);
    DBENomer_Bus->setMaximumWidth(digit * 16);

    form->addRow(caption(QStringLiteral("Марка автобуса"), this), EdMark_Bus);
    auto* seatsRow = new QHBoxLayout;
    seatsRow->addWidget(DBESeat);
    seatsRow->addSpacing(digit * 3);
    seatsRow->addWidget(caption(QStringLiteral("Доп места (F11)"), this));
    seatsRow->addWidget(DBEDop_Seat);
    seatsRow->addStretch(1);
    form->addRow(caption(QStringLiteral("Кол-во мест"), this), seatsRow);
    form->addRow(caption(QStringLiteral("Перевозчик"), this), EdCarrier);
    form->addRow(caption(QStringLiteral("Гос номер"), this), DBENomer_Bus);
    form->addRow(caption(QStringLiteral("ФИО водителя"), this), DBEFio_Driver);
    form->addRow(caption(QStringLiteral("БУЛ"), this), DBEBul);

    LNote = new QLabel(this);
    LNote->setObjectName(QStringLiteral("LNote"));
    Tint(LNote, Qt::blue, true);
    left->addWidget(LNote);
    auto* buffer = new QLabel(QStringLiteral("Ctrl-F2 - Копировать  Ctrl-F3 - Загрузить Ctrl-F4 - Просмотр"), this);
    buffer->setObjectName(QStringLiteral("LBuffer"));
    Tint(buffer, QColor(0, 0, 128));
    left->addWidget(buffer);

    // The strip of a departed sheet.
    GbRetSale = new QGroupBox(this);
    GbRetSale->setObjectName(QStringLiteral("GbRetSale"));
    auto* rs = new QGridLayout(GbRetSale);
    auto* lRet = new QLabel(QStringLiteral("РЕЙС ОТПРАВЛЕН ВЕРНУТЬ В ПРОДАЖУ  "), GbRetSale);
    Tint(lRet, Qt::red, true);
    BtRetYes = new QPushButton(QStringLiteral("ДА"), GbRetSale);
    BtRetYes->setObjectName(QStringLiteral("BtRetYes"));
    BtRetNo = new QPushButton(QStringLiteral("НЕТ"), GbRetSale);
    BtRetNo->setObjectName(QStringLiteral("BtRetNo"));
    LRoll = new QLabel(QStringLiteral("УКАЖИТЕ КОД ВЕДОМОСТИ"), GbRetSale);
    LRoll->setObjectName(QStringLiteral("LRoll"));
    EdRoll = makeEdit(GbRetSale, "EdRoll",
                      QStringLiteral("Укажите номер ведомости и нажмите Enter F9 - к рейсам F10 - ВЫХОД"), 20);
    rs->addWidget(lRet, 0, 0);
    rs->addWidget(BtRetYes, 0, 1);
    rs->addWidget(BtRetNo, 0, 2);
    rs->addWidget(LRoll, 1, 0);
    rs->addWidget(EdRoll, 1, 1, 1, 2);
    rs->setColumnStretch(3, 1);
    left->addWidget(GbRetSale);
    connect(BtRetNo, &QPushButton::clicked, this, [this] { host_.ShowDayList(); });
    connect(BtRetYes, &QPushButton::clicked, this, [this] {
        LRoll->show();
        EdRoll->show();
        EdRoll->setFocus(Qt::OtherFocusReason);
    });

    // Failure reasons: read-only choice lines.
    GbReason = new QGroupBox(QStringLiteral("Причина срыва рейса"), this);
    GbReason->setObjectName(QStringLiteral("GbReason"));
    auto* rl = new QVBoxLayout(GbReason);
    rl->setSpacing(2);
    for (int i = 0; i < Reasons().size(); ++i) {
        auto* line = makeEdit(GbReason, "EdReason",
                              QStringLiteral("Enter - выбор причины срыва Вверх/Вниз - другая причина F9 - рейсы"));
        line->setObjectName(QStringLiteral("EdReason%1").arg(i + 1));
        line->setText(Reasons()[i].line);
        line->setReadOnly(true);
        TFmBase::setChoiceLine(line);
        rl->addWidget(line);
        EdReasons << line;
    }
    left->addWidget(GbReason);
    left->addStretch(1);

    // Pick lists at the right.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 2);

    GbMark_Bus = new QGroupBox(QStringLiteral("Марки автобусов"), this);
    GbMark_Bus->setObjectName(QStringLiteral("GbMark_Bus"));
    auto* ml = new QVBoxLayout(GbMark_Bus);
    EdFindMark_Bus = makeEdit(GbMark_Bus, "EdFindMark_Bus",
                              QStringLiteral("Укажите наименование и нажмите Enter F5 - поиск по фрагменту F9 - к "
                                             "маршрутам F10 - ВЫХОД Esc-Отказаться"),
                              30);
    DBGMark_Bus = makeGrid("DBGMark_Bus", models_,
                           QStringLiteral("Enter - выбор Esc - отказаться  F9 - к маршрутам F10 - ВЫХОД"));
    ml->addWidget(EdFindMark_Bus);
    ml->addWidget(DBGMark_Bus, 1);
    right->addWidget(GbMark_Bus, 1);

    GbCarrier = new QGroupBox(QStringLiteral("Перевозчики"), this);
    GbCarrier->setObjectName(QStringLiteral("GbCarrier"));
    auto* cl = new QVBoxLayout(GbCarrier);
    EdFindCarrier = makeEdit(GbCarrier, "EdFindCarrier",
                             QStringLiteral("Укажите наименование и нажмите Enter F5 - поиск по фрагменту F9 - к "
                                            "маршрутам F10 - ВЫХОД Esc-Отказаться"),
                             100);
    DBGCarrier = makeGrid("DBGCarrier", carriers_,
                          QStringLiteral("Enter - выбор Esc - отказаться  F9 - к маршрутам F10 - ВЫХОД"));
    cl->addWidget(EdFindCarrier);
    cl->addWidget(DBGCarrier, 1);
    right->addWidget(GbCarrier, 1);

    GbBas = new QGroupBox(QStringLiteral("Автобусы "), this);
    GbBas->setObjectName(QStringLiteral("GbBas"));
    auto* bl = new QVBoxLayout(GbBas);
    auto* bTop = new QHBoxLayout;
    EdBas = makeEdit(GbBas, "EdBas", QStringLiteral("Укажите цифры в номере автомобиля и нажмите Enter F3-Все"), 4);
    EdBas->setMaximumWidth(digit * 10);
    LBasInf = new QLabel(GbBas);
    LBasInf->setObjectName(QStringLiteral("LBasInf"));
    bTop->addWidget(EdBas);
    bTop->addWidget(LBasInf, 1);
    DBGBas = makeGrid("DBGBas", buses_, QStringLiteral("Enter-Выбор Esc-Отказаться F3-Все "));
    DBGBas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGBas->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGBas->setWordWrap(false);
    bl->addLayout(bTop);
    bl->addWidget(DBGBas, 1);
    right->addWidget(GbBas, 1);
    right->addStretch(0);
}

QList<QWidget*> TCruiseDispatchPane::fields() const
{
    return {EdMark_Bus, DBESeat, EdCarrier, DBENomer_Bus, DBEFio_Driver, DBEBul, DBEDop_Seat};
}

void TCruiseDispatchPane::hideLists()
{
    GbMark_Bus->hide();
    GbCarrier->hide();
    GbBas->hide();
    GbReason->hide();
}

// ------------------------------------------------------------------- opening

void TCruiseDispatchPane::LoadPickLists()
{
    FilterBusModels(QString(), true);
    FilterCarriers(QString(), true);
}

void TCruiseDispatchPane::Open(const TDayRow& row)
{
    TTripSheet& sheet = host_.Sheet();
    trip_ = row.Cruise;
    departure_ = row.TimeDep;
    rowStatus_ = row.Status;
    seats_ = sheet.integer(Col::Seat);
    pendingStatus_.clear();
    pendingCode_.clear();
    modelName_ = sheet.NameMarkBus;
    LNote->clear();
    hideLists();
    LRoll->hide();
    EdRoll->hide();
    EdRoll->clear();
    ShowSheet();
    show();
    if (rowStatus_ == kRo) {
        GbRetSale->show();
        BtRetYes->setFocus(Qt::OtherFocusReason);
    } else {
        GbRetSale->hide();
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
    }
}

void TCruiseDispatchPane::Leave()
{
    leaving_ = true;
    pendingStatus_.clear();
    pendingCode_.clear();
    hideLists();
    GbRetSale->hide();
    hide();
    leaving_ = false;
}

void TCruiseDispatchPane::ShowSheet()
{
    const TTripSheet& s = host_.Sheet();
    LTitle->setText(QStringLiteral("Рейс %1   %2   Дата %3   Ведомость %4   Отправление %5")
                        .arg(s.Nomer, s.NameRoute, host_.ChosenDate().toString(QStringLiteral("dd.MM.yyyy")),
                             dm_.SheetNumber(s.id()),
                             CruiseDayDb::TimeText(s.isNull(Col::TimeDep) ? QVariant(departure_) : s.value(Col::TimeDep))));
    EdMark_Bus->setText(s.NameMarkBus);
    DBESeat->setText(seatText(s.value(Col::Seat)));
    DBEDop_Seat->setText(seatText(s.value(Col::DopSeat)));
    EdCarrier->setText(s.NameCarrier);
    DBENomer_Bus->setText(s.text(Col::NomerBus));
    DBEFio_Driver->setText(s.text(Col::FioDriver));
    DBEBul->setText(s.text(Col::Bul));
}

bool TCruiseDispatchPane::isTransit() const { return host_.Sheet().text(Col::Transit) == QLatin1String("T"); }

bool TCruiseDispatchPane::save()
{
    const bool ok = host_.SaveSheet();
    ShowSheet();
    return ok;
}

// Takes what was typed in a field into the sheet (not yet saved).
void TCruiseDispatchPane::applyField(QWidget* w)
{
    TTripSheet& s = host_.Sheet();
    const auto number = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t.toInt());
    };
    if (w == DBESeat)
        s.set(Col::Seat, number(DBESeat));
    else if (w == DBEDop_Seat)
        s.set(Col::DopSeat, number(DBEDop_Seat));
    else if (w == DBENomer_Bus)
        s.set(Col::NomerBus, DBENomer_Bus->text().trimmed());
    else if (w == DBEFio_Driver)
        s.set(Col::FioDriver, DBEFio_Driver->text().trimmed());
    else if (w == DBEBul)
        s.set(Col::Bul, DBEBul->text().trimmed());
}

void TCruiseDispatchPane::fieldEntered(QWidget* w)
{
    if (w == EdMark_Bus)
        modelName_ = host_.Sheet().NameMarkBus.trimmed();
    else if (w == DBENomer_Bus || w == DBEFio_Driver)
        SwitchToRussianLayout();
    else if (w == EdRoll) {
        EdRoll->setText(dm_.SheetNumber(host_.Sheet().id()));
        EdRoll->selectAll();
    }
}

void TCruiseDispatchPane::fieldLeft(QWidget* w)
{
    if (!host_.Sheet().isOpen())
        return;
    if (w == DBESeat)
        seatsLeft();
    else if (w == DBENomer_Bus)
        plateLeft();
    else if (w == DBEFio_Driver || w == DBEBul || w == DBEDop_Seat) {
        applyField(w);
        save();
    }
}

void TCruiseDispatchPane::seatsLeft()
{
    applyField(DBESeat);
    if (!save())
        return;
    const int now = host_.Sheet().integer(Col::Seat);
    if (now == seats_)
        return;
    const int before = seats_;
    host_.WriteLog(QStringLiteral("Изменение к-во мест с %1 на %2").arg(before).arg(now));
    seats_ = now;
    if (now < before)
        TSeatPicture(dm_).MoveSeatsAbove(host_.Sheet().id(), now, true);
}

void TCruiseDispatchPane::plateLeft()
{
    applyField(DBENomer_Bus);
    save();
    const QString plate = host_.Sheet().text(Col::NomerBus);
    const QString checklist = dm_.QSetting().text(QStringLiteral("INF_NOMER"));
    if (!plate.isEmpty() && !checklist.trimmed().isEmpty() && checklist.contains(plate))
        Messages::Show(QStringLiteral(" Данный номер в проверочном списке "), window());
}

// ---------------------------------------------------------------- pick lists

void TCruiseDispatchPane::loadPickList(TPickModel* model, const QString& table, const QString& text, bool fragment)
{
    const QString key = table;
    const QString extra = table == QLatin1String("MARK_BUS") ? QStringLiteral(", SEAT") : QString();
    QString sql = QStringLiteral("SELECT %1, NAME%2 FROM %3\n").arg(key, extra, table);
    const QString t = text.trimmed().toLower();
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    bool ok = false;
    if (fragment && t.isEmpty()) {
        ok = CruiseDayDb::Run(q, sql + QStringLiteral("ORDER BY NAME"));
    } else {
        sql += QStringLiteral("WHERE (LOWER(NAME) LIKE CAST(? AS VARCHAR(200)))\nORDER BY NAME");
        ok = CruiseDayDb::Run(q, sql, {fragment ? QLatin1Char('%') + t + QLatin1Char('%') : t + QLatin1Char('%')});
    }
    QVector<TPickModel::Row> rows;
    if (ok) {
        while (q.next()) {
            TPickModel::Row r;
            r.key = q.value(0).toInt();
            r.cells << CruiseDayDb::Text(q.value(1));
            if (!extra.isEmpty())
                r.extra << q.value(2);
            rows << r;
        }
    }
    model->setRows(std::move(rows));
}

void TCruiseDispatchPane::FilterBusModels(const QString& text, bool fragment)
{
    loadPickList(models_, QStringLiteral("MARK_BUS"), text, fragment);
    if (DBGMark_Bus->isVisible() && models_->rowCount() > 0)
        DBGMark_Bus->selectRow(0);
}

void TCruiseDispatchPane::FilterCarriers(const QString& text, bool fragment)
{
    loadPickList(carriers_, QStringLiteral("CARRIER"), text, fragment);
    if (DBGCarrier->isVisible() && carriers_->rowCount() > 0)
        DBGCarrier->selectRow(0);
}

void TCruiseDispatchPane::FilterRouteBuses(bool byCarrier, const QString& digits)
{
    const TTripSheet& s = host_.Sheet();
    basByCarrier_ = byCarrier;
    LBasInf->setText(byCarrier ? QStringLiteral("По перевозчику") : QStringLiteral("По рейсу"));
    QString sql = QStringLiteral("SELECT RNOMER, RNMARK_BUS, RNCARRIER, RCARRIER_REP, RMARK_BUS FROM INF_ROUTE_BUS\n"
                                 "WHERE (RNOMER_MNST = %1)")
                      .arg(s.NomerMnst);
    if (byCarrier && s.integer(Col::Carrier) != 0 && s.CarrierRep > 0)
        sql += QStringLiteral(" AND (RCARRIER_REP = %1)").arg(s.CarrierRep);
    const QString d = digits.trimmed();
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    bool ok = false;
    if (d.isEmpty()) {
        ok = CruiseDayDb::Run(q, sql + QStringLiteral("\nORDER BY RNOMER"));
    } else {
        ok = CruiseDayDb::Run(q, sql + QStringLiteral(" AND (RNOMER LIKE CAST(? AS VARCHAR(20)))\nORDER BY RNOMER"),
                              {QLatin1Char('%') + d + QLatin1Char('%')});
    }
    QVector<TPickModel::Row> rows;
    if (ok) {
        while (q.next()) {
            TPickModel::Row r;
            r.key = q.value(4).toInt();
            r.cells << CruiseDayDb::Text(q.value(0)) << CruiseDayDb::Text(q.value(1)) << CruiseDayDb::Text(q.value(2))
                    << q.value(3);
            rows << r;
        }
    }
    buses_->setRows(std::move(rows));
    if (buses_->rowCount() > 0)
        DBGBas->selectRow(0);
}

void TCruiseDispatchPane::openModelList(const QString& search)
{
    hideLists();
    GbMark_Bus->show();
    EdFindMark_Bus->setText(search);
    FilterBusModels(search, search.isEmpty());
    EdFindMark_Bus->setFocus(Qt::OtherFocusReason);
    EdFindMark_Bus->setCursorPosition(EdFindMark_Bus->text().size());
}

void TCruiseDispatchPane::openCarrierList(const QString& search)
{
    hideLists();
    GbCarrier->show();
    EdFindCarrier->setText(search);
    FilterCarriers(search, search.isEmpty());
    EdFindCarrier->setFocus(Qt::OtherFocusReason);
    EdFindCarrier->setCursorPosition(EdFindCarrier->text().size());
}

void TCruiseDispatchPane::openRouteBuses(BasOrigin origin)
{
    hideLists();
    basOrigin_ = origin;
    GbBas->show();
    EdBas->clear();
    FilterRouteBuses(origin == BasOrigin::Carrier, QString());
    EdBas->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::closeList(QWidget* list)
{
    list->hide();
    if (list == GbMark_Bus)
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
    else if (list == GbCarrier)
        EdCarrier->setFocus(Qt::OtherFocusReason);
    else if (list == GbBas)
        (basOrigin_ == BasOrigin::Carrier ? EdCarrier : DBENomer_Bus)->setFocus(Qt::OtherFocusReason);
    else if (list == GbReason)
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
}

int TCruiseDispatchPane::currentPickRow(QTableView* grid) const
{
    if (grid->model()->rowCount() == 0)
        return -1;
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// ------------------------------------------------------------------- choices

void TCruiseDispatchPane::ChooseModel()
{
    const int r = currentPickRow(DBGMark_Bus);
    if (r < 0)
        return;
    const TPickModel::Row& row = models_->row(r);
    TTripSheet& s = host_.Sheet();
    s.set(Col::MarkBus, row.key);
    if (!isTransit())
        s.set(Col::Seat, row.extra.value(0));
    s.set(Col::Closed, QStringLiteral("F"));
    s.set(Col::Status, QVariant());
    s.set(Col::StatusReason, QVariant());
    if (!save())
        return;
    const QString name = s.NameMarkBus.trimmed();
    if (!name.isEmpty() && name != modelName_)
        host_.WriteLog(QStringLiteral("Замена марки машины c %1 на %2").arg(modelName_, name));
    modelName_ = name;
    GbMark_Bus->hide();
    DBESeat->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ChooseCarrier()
{
    const int r = currentPickRow(DBGCarrier);
    if (r < 0)
        return;
    host_.Sheet().set(Col::Carrier, carriers_->row(r).key);
    save();
    GbCarrier->hide();
    EdCarrier->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ChooseRouteBus()
{
    const int r = currentPickRow(DBGBas);
    if (r < 0)
        return;
    const TPickModel::Row& row = buses_->row(r);
    TTripSheet& s = host_.Sheet();
    s.set(Col::NomerBus, row.cells.value(0).toString());
    const QString vid = s.Vid;
    if (vid == QStringLiteral("МЖД") || vid == QStringLiteral("ПРГ")) {
        s.set(Col::MarkBus, row.key);
        if (!isTransit())
            s.set(Col::Seat, dm_.BusModelSeats(row.key));
    } else if (vid == QStringLiteral("ВНР")) {
        s.set(Col::MarkBus, row.key);
    }
    save();
    GbBas->hide();
    DBEFio_Driver->setFocus(Qt::OtherFocusReason);
}

bool TCruiseDispatchPane::PlateLookup()
{
    applyField(DBENomer_Bus);
    const QString plate = host_.Sheet().text(Col::NomerBus);
    if (plate.isEmpty())
        return false;
    const TBusModel bus = dm_.BusByNumber(plate);
    if (bus.model == 0) {
        if (!Messages::Ask(QStringLiteral("Автобус с указанным номером отсутствует. Продолжить "), false, window()))
            return false;
    } else if (bus.model != host_.Sheet().integer(Col::MarkBus)) {
        host_.Sheet().set(Col::MarkBus, bus.model);
        save();
    }
    DBEFio_Driver->setFocus(Qt::OtherFocusReason);
    return true;
}

void TCruiseDispatchPane::RegisterBus(bool fromCarrier)
{
    if (!fromCarrier)
        applyField(DBEBul);
    TTripSheet& s = host_.Sheet();
    const TStationTimes times = dm_.StationTimes(trip_);
    const QTime now = CruiseDayDb::Now();
    s.set(Col::Closed, QStringLiteral("F"));
    s.set(Col::TimeObr, now);
    s.set(Col::TimeDep, times.departure.isValid() ? QVariant(times.departure) : QVariant());
    s.set(Col::TimeArr, times.arrival.isValid() ? QVariant(times.arrival) : QVariant());
    if (!save())
        return;
    const int seats = s.integer(Col::Seat);
    host_.EditTripRow(trip_, [&](TDayRow& r) {
        r.TimeObr = now;
        if (fromCarrier)
            r.Seat = seats;
    });
    host_.ShowDayList();
}

// ------------------------------------------------------------------- failure

void TCruiseDispatchPane::StartFailure()
{
    TTripSheet& s = host_.Sheet();
    s.set(Col::MarkBus, QVariant());
    s.set(Col::Seat, QVariant());
    save();
    hideLists();
    GbReason->show();
    EdReasons.first()->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::PickReason(int index)
{
    if (index < 0 || index >= Reasons().size())
        return;
    pendingStatus_ = kRs;
    pendingCode_ = Reasons()[index].code;
    GbReason->hide();
    EdCarrier->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ConfirmFailure()
{
    if (pendingCode_.isEmpty())
        return;
    TTripSheet& s = host_.Sheet();
    const QString code = pendingCode_;
    s.set(Col::Status, pendingStatus_);
    s.set(Col::StatusReason, code);
    s.set(Col::Closed, QStringLiteral("T"));
    if (!save())
        return;
    host_.WriteLog(QStringLiteral("Рейс сорван Статус ") + code);
    const int trip = trip_;
    host_.ShowDayList();
    host_.ReloadAndLocate(trip);
}

void TCruiseDispatchPane::ConfirmExtraSeats()
{
    applyField(DBEDop_Seat);
    host_.Sheet().set(Col::Closed, QStringLiteral("F"));
    if (save())
        host_.ShowDayList();
}

// --------------------------------------------------------------- copy buffer

void TCruiseDispatchPane::CopyToBuffer()
{
    if (QWidget* f = focusWidget(); f && fields().contains(f))
        applyField(f);
    if (!save())
        return;
    const TTripSheet& s = host_.Sheet();
    TBufCruiseWork& b = dm_.BufCruiseWork;
    b.MarkBus = s.integer(Col::MarkBus);
    b.Seat = s.integer(Col::Seat);
    b.DopSeat = s.integer(Col::DopSeat);
    b.Carrier = s.integer(Col::Carrier);
    b.NomerBus = s.text(Col::NomerBus);
    b.FioDriver = s.text(Col::FioDriver);
    b.Bul = s.text(Col::Bul);
    LNote->setText(QStringLiteral("Сохранено"));
}

void TCruiseDispatchPane::LoadFromBuffer()
{
    TTripSheet& s = host_.Sheet();
    const TBufCruiseWork& b = dm_.BufCruiseWork;
    s.set(Col::MarkBus, b.MarkBus);
    if (!isTransit()) {
        s.set(Col::Seat, b.Seat);
        s.set(Col::DopSeat, b.DopSeat);
    }
    s.set(Col::Carrier, b.Carrier);
    s.set(Col::NomerBus, b.NomerBus);
    s.set(Col::FioDriver, b.FioDriver);
    s.set(Col::Bul, b.Bul);
    if (!save())
        return;
    DBEBul->setFocus(Qt::OtherFocusReason);
    LNote->setText(QStringLiteral("Загружено"));
}

void TCruiseDispatchPane::ViewBuffer()
{
    const TBufCruiseWork& b = dm_.BufCruiseWork;
    const QString none = QStringLiteral("Отсутствует");
    QDialog dlg(window());
    dlg.setObjectName(QStringLiteral("FmBufCruiseWork"));
    dlg.setWindowTitle(QStringLiteral("Информация для ведомости"));
    auto* lay = new QFormLayout(&dlg);
    const auto line = [&](const QString& title, const QString& value, const char* name) {
        auto* v = new QLabel(value, &dlg);
        v->setObjectName(QString::fromLatin1(name));
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        lay->addRow(title, v);
    };
    line(QStringLiteral("Марка автобуса"), b.MarkBus > 0 ? dm_.BusModelName(b.MarkBus) : none, "LBufMark_Bus");
    line(QStringLiteral("Кол мест"), QString::number(b.Seat), "LBufSeat");
    line(QStringLiteral("Кол доп мест"), QString::number(b.DopSeat), "LBufDop_Seat");
    line(QStringLiteral("Перевозчик"), b.Carrier > 0 ? dm_.CarrierName(b.Carrier) : none, "LBufCarrier");
    line(QStringLiteral("Гос номер"), b.NomerBus, "LBufNomer_Bus");
    line(QStringLiteral("ФИО Водителя"), b.FioDriver, "LBufFio_Driver");
    line(QStringLiteral("БУЛ"), b.Bul, "LBufBul");
    auto* close = new QPushButton(QStringLiteral("Закрыть"), &dlg);
    close->setObjectName(QStringLiteral("BtClose"));
    close->setDefault(true);
    lay->addRow(close);
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    dlg.exec();
}

// ------------------------------------------------------------ back to sale

void TCruiseDispatchPane::ConfirmReturnToSale()
{
    TTripSheet& s = host_.Sheet();
    if (EdRoll->text().trimmed() != dm_.SheetNumber(s.id())) {
        Messages::Show(QStringLiteral(" Не верно указан код ведомости "), window());
        return;
    }
    s.set(Col::Status, QVariant());
    s.set(Col::Closed, QStringLiteral("F"));
    if (!save())
        return;
    {
        QSqlError err;
        Transaction tx(dm_.DbFastTrans());
        QSqlQuery q(dm_.DbFastTrans());
        if (!CruiseDayDb::Run(q,
                              QStringLiteral("UPDATE CRUISE_WORK_BG\nSET DAT_CLOSE = NULL\n"
                                             "WHERE (NOMER = CAST(? AS VARCHAR(15))) AND (DAT = ?)"),
                              {s.Nomer, host_.ChosenDate()}, &err)) {
            Messages::Show(errorText(err), window());
            return;
        }
        q.clear();
        if (!tx.commit()) {
            Messages::Show(errorText(tx.lastError()), window());
            return;
        }
    }
    host_.WriteLog(QStringLiteral(" Возврат ведомости в продажу "));
    const int trip = trip_;
    host_.ShowDayList();
    host_.ReloadAndLocate(trip);
}

// ---------------------------------------------------------------------- keys

bool TCruiseDispatchPane::keyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;

    // The copy buffer, anywhere in the pane.
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_F2: CopyToBuffer(); return true;
        case Qt::Key_F3: LoadFromBuffer(); return true;
        case Qt::Key_F4: ViewBuffer(); return true;
        default: return false;
        }
    }
    if (!plainKey(e) && !opensList(e))
        return false;

    if (key == Qt::Key_F9 || key == Qt::Key_F10) {
        host_.ShowDayList();
        return true;
    }

    // Pick lists.
    if (target == EdFindMark_Bus || target == DBGMark_Bus) {
        if (key == Qt::Key_Escape) {
            closeList(GbMark_Bus);
            return true;
        }
        if (target == EdFindMark_Bus && key == Qt::Key_F5) {
            FilterBusModels(EdFindMark_Bus->text(), true);
            DBGMark_Bus->setFocus(Qt::OtherFocusReason);
            if (models_->rowCount() > 0)
                DBGMark_Bus->selectRow(0);
            return true;
        }
        if (isEnter(e)) {
            if (target == EdFindMark_Bus) {
                DBGMark_Bus->setFocus(Qt::OtherFocusReason);
                if (models_->rowCount() > 0 && !DBGMark_Bus->currentIndex().isValid())
                    DBGMark_Bus->selectRow(0);
            } else {
                ChooseModel();
            }
            return true;
        }
        return false;
    }
    if (target == EdFindCarrier || target == DBGCarrier) {
        if (key == Qt::Key_Escape) {
            closeList(GbCarrier);
            return true;
        }
        if (target == EdFindCarrier && key == Qt::Key_F5) {
            FilterCarriers(EdFindCarrier->text(), true);
            DBGCarrier->setFocus(Qt::OtherFocusReason);
            if (carriers_->rowCount() > 0)
                DBGCarrier->selectRow(0);
            return true;
        }
        if (isEnter(e)) {
            if (target == EdFindCarrier) {
                DBGCarrier->setFocus(Qt::OtherFocusReason);
                if (carriers_->rowCount() > 0 && !DBGCarrier->currentIndex().isValid())
                    DBGCarrier->selectRow(0);
            } else {
                ChooseCarrier();
            }
            return true;
        }
        return false;
    }
    if (target == EdBas || target == DBGBas) {
        if (key == Qt::Key_Escape) {
            closeList(GbBas);
            return true;
        }
        if (key == Qt::Key_F3) {
            EdBas->clear();
            FilterRouteBuses(basByCarrier_, QString());
            return true;
        }
        if (isEnter(e)) {
            if (target == EdBas) {
                if (!EdBas->text().trimmed().isEmpty())
                    FilterRouteBuses(basByCarrier_, EdBas->text());
                DBGBas->setFocus(Qt::OtherFocusReason);
            } else {
                ChooseRouteBus();
            }
            return true;
        }
        return false;
    }
    if (const int reason = EdReasons.indexOf(qobject_cast<QLineEdit*>(target)); reason >= 0) {
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int next = reason + (key == Qt::Key_Up ? -1 : 1);
            if (next >= 0 && next < EdReasons.size())
                EdReasons[next]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (isEnter(e)) {
            PickReason(reason);
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeList(GbReason);
            return true;
        }
        return true;   // the lines are not typed into
    }
    if (target == EdRoll) {
        if (isEnter(e)) {
            ConfirmReturnToSale();
            return true;
        }
        return false;
    }
    if (target == BtRetYes || target == BtRetNo) {
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            (target == BtRetYes ? BtRetNo : BtRetYes)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Escape) {
            host_.ShowDayList();
            return true;
        }
        return false;
    }

    // The fields.
    if (key == Qt::Key_Escape) {
        host_.ShowDayList();
        return true;
    }
    if (target == EdMark_Bus) {
        if (isEnter(e)) {
            DBESeat->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Delete) {
            StartFailure();
            return true;
        }
        if (key == Qt::Key_F2) {
            openModelList(QString());
            return true;
        }
        if (opensList(e)) {
            openModelList(e->text());
            return true;
        }
        return false;
    }
    if (target == DBESeat) {
        if (isEnter(e)) {
            applyField(DBESeat);
            save();
            EdCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F8) {
            EdMark_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F11) {
            DBEDop_Seat->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdCarrier) {
        if (isEnter(e)) {
            if (!pendingCode_.isEmpty())
                ConfirmFailure();
            else
                DBENomer_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        switch (key) {
        case Qt::Key_F2: openCarrierList(QString()); return true;
        case Qt::Key_F3: openRouteBuses(BasOrigin::Carrier); return true;
        case Qt::Key_F7: RegisterBus(true); return true;
        case Qt::Key_F8: EdMark_Bus->setFocus(Qt::OtherFocusReason); return true;
        default: break;
        }
        if (opensList(e)) {
            openCarrierList(e->text());
            return true;
        }
        return false;
    }
    if (target == DBENomer_Bus) {
        if (isEnter(e)) {
            PlateLookup();
            return true;
        }
        if (key == Qt::Key_F2) {
            applyField(DBENomer_Bus);
            save();
            openRouteBuses(BasOrigin::Plate);
            return true;
        }
        if (key == Qt::Key_F8) {
            EdCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBEFio_Driver) {
        if (isEnter(e)) {
            DBEBul->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F8) {
            DBENomer_Bus->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBEBul) {
        if (key == Qt::Key_F7)
            return true;   // acts on release
        if (key == Qt::Key_F8) {
            DBEFio_Driver->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (isEnter(e)) {
            applyField(DBEBul);
            save();
            return true;
        }
        return false;
    }
    if (target == DBEDop_Seat) {
        if (isEnter(e)) {
            ConfirmExtraSeats();
            return true;
        }
        return false;
    }
    return false;
}

bool TCruiseDispatchPane::keyRelease(QWidget* target, QKeyEvent* e)
{
    if (e->isAutoRepeat())
        return false;
    if (target == DBEBul && e->key() == Qt::Key_F7 && plainKey(e)) {
        RegisterBus(false);
        return true;
    }
    // The name lists follow the search text as it is typed.
    if (target == EdFindMark_Bus && !e->text().isEmpty()) {
        FilterBusModels(EdFindMark_Bus->text(), false);
        return true;
    }
    if (target == EdFindCarrier && !e->text().isEmpty()) {
        FilterCarriers(EdFindCarrier->text(), false);
        return true;
    }
    return false;
}
