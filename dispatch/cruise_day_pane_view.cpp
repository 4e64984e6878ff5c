// The dispatch pane's widgets: fields in their tab order, the strips, the
// reason lines and the pick lists.
#include "dispatch/cruise_day_pane.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "dispatch/cruise_day_models.h"
#include "ui/common/pick_list.h"
#include "ui/common/form_base.h"
#include "ui/common/grid.h"
#include "ui/common/input_rules.h"

namespace {

// A maxLength of 0 or less keeps QLineEdit's own limit. The hint becomes the status tip, which the
// status bar shows for the focused field.
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setStatusTip(hint);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A bold label used for every form caption.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// WindowText colours a label and Text colours an edit, so one call suits either widget. Bold is
// only ever added: calling with bold = false leaves an already bold font bold.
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

// Built once, on the first call, as a function-local static. The position of each line is the
// index PickReason receives, because build() creates EdReasons in this same order.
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

// Eight lines whose codes match the first eight of Reasons(), so an index picks the same code in
// either variant. Only the shown text differs here and there.
const QVector<TCruiseDispatchPane::Reason>& TCruiseDispatchPane::LogReasons()
{
    static const QVector<Reason> reasons = {
        {QStringLiteral("С1 - СРЫВ РЕЙСА"), QStringLiteral("C1")},
        {QStringLiteral("С2 - СРЫВ ПО ТЕХН. ИСП"), QStringLiteral("C2")},
        {QStringLiteral("С3 - ОКОНЧАНИЕ РАЗРЕШЕНИЯ"), QStringLiteral("C3")},
        {QStringLiteral("С4 - СРЫВ ПО БЕЗДОРОЖЬЮ"), QStringLiteral("C4")},
        {QStringLiteral("С5 - ОТМЕНА ПО Т/Ф"), QStringLiteral("C5")},
        {QStringLiteral("С6 - ФОРС-МАЖОР "), QStringLiteral("C6")},
        {QStringLiteral("С7 - СРЫВ ТРАНЗИТНОГО РЕЙСА "), QStringLiteral("C7")},
        {QStringLiteral("С8 - НЕЗАЕЗД "), QStringLiteral("C8")},
    };
    return reasons;
}

// variant_ is set in the initializer list before build() runs. That order matters, because build()
// sizes the reason lines through reasons(), which reads variant_.
TCruiseDispatchPane::TCruiseDispatchPane(TDmSt& dm, TCruiseDayHost& host, QWidget* parent, Variant variant)
    : QGroupBox(QStringLiteral("Диспетчерский журнал"), parent), dm_(dm), host_(host), variant_(variant)
{
    setObjectName(QStringLiteral("GbCruise_Work"));
    setStatusTip(QStringLiteral("Enter-БУЛ F8-Гос номер F9-Рейсы F10-ВЫХОД"));
    // The three pick models are children of the pane, so they live and die with it.
    models_ = new TPickModel({QStringLiteral("Марка автобуса")}, this);
    carriers_ = new TPickModel({QStringLiteral("Перевозчик")}, this);
    // The route-bus list has four columns.
    buses_ = new TPickModel({QStringLiteral("Номер"), QStringLiteral("Марка автомобиля"),
                             QStringLiteral("Перевозчик"), QStringLiteral("Код")},
                            this);
    build();
    // All three lists and the reason box start hidden, whichever variant is built.
    hideLists();
    if (isLog())
        applyVariant();
}

// The dispatcher's log's form of the pane: what it lacks is hidden, and the
// fields carry its hints.
void TCruiseDispatchPane::applyVariant()
{
    // Hides what the log lacks. keyPress already refuses F11 and the Ctrl buffer keys in the log,
    // so these widgets could never be reached there anyway.
    DBEDop_Seat->hide();
    LDop_Seat->hide();
    LBuffer->hide();
    LNote->hide();
    EdMark_Bus->setStatusTip(QStringLiteral(
        "Enter-к перевозчикук Delete - срыв рейса F2 - справочник марок машин F9 - рейсы F10 - ВЫХОД"));
    DBESeat->setStatusTip(QStringLiteral("Enter- Перевозчик F9-Номер рейса F10-ВЫХОД"));
    EdCarrier->setStatusTip(
        QStringLiteral("F2 - изменить F7-Записать F8-Марка автобуса F9 - к рейсам F10 - ВЫХОД"));
    DBENomer_Bus->setStatusTip(QStringLiteral("Enter-ФИО Водителя F8-Перевозчик F9-Номер рейса F10-ВЫХОД"));
    DBEFio_Driver->setStatusTip(QStringLiteral("Enter-БУЛ F8-Гос номер F9-Номер рейса F10-ВЫХОД"));
    DBEBul->setStatusTip(QStringLiteral("F7 - ЗАПОМНИТЬ F8-ФИО Водителя F9-Номер рейса F10-ВЫХОД"));
    DBGMark_Bus->setStatusTip(QStringLiteral("Enter - выбор F9 - к маршрутам F10 - ВЫХОД"));
    const QString search =
        QStringLiteral("Укажите наименование и нажмите Enter F5 - поиск по фрагменту F9 - к маршрутам F10 - ВЫХОД");
    EdFindMark_Bus->setStatusTip(search);
    EdFindCarrier->setStatusTip(search);
    // The carrier grid shows no hint in the log.
    DBGCarrier->setStatusTip(QString());
}

void TCruiseDispatchPane::build()
{
    auto* outer = new QVBoxLayout(this);
    LTitle = new QLabel(this);
    LTitle->setObjectName(QStringLiteral("LTitle"));
    {
        QFont f = LTitle->font();
        f.setBold(true);
        // The title is set 15% larger than the pane's own font, through QFont rather than a style
        // sheet, in line with Tint.
        f.setPointSizeF(f.pointSizeF() * 1.15);
        LTitle->setFont(f);
    }
    outer->addWidget(LTitle);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The fields, in their tab order.
    auto* left = new QVBoxLayout;
    // The fields take three parts of the width and the pick lists two (stretch 3 against 2).
    body->addLayout(left, 3);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addLayout(form);

    EdMark_Bus = makeEdit(this, "EdMark_Bus",
                          QStringLiteral("Enter - к перевозчику Del - срыв рейса F2 - справочник марок машин F9 - "
                                         "рейсы F10 - ВЫХОД"));
    EdMark_Bus->setReadOnly(true);
    // At most four characters, whole numbers only; F11 and Enter on this field are handled in
    // keyPress.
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

    // Widths are counted in digits of the pane's font. For example, a 7-pixel '0' gives the seat
    // fields 56 pixels and the plate field 112.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    DBESeat->setMaximumWidth(digit * 8);
    DBEDop_Seat->setMaximumWidth(digit * 8);
    DBEBul->setMaximumWidth(digit * 12);
    DBENomer_Bus->setMaximumWidth(digit * 16);

    form->addRow(caption(QStringLiteral("Марка автобуса"), this), EdMark_Bus);
    auto* seatsRow = new QHBoxLayout;
    seatsRow->addWidget(DBESeat);
    seatsRow->addSpacing(digit * 3);
    // Kept as a member so applyVariant can hide the caption together with its field.
    LDop_Seat = caption(QStringLiteral("Доп места (F11)"), this);
    LDop_Seat->setObjectName(QStringLiteral("LDop_Seat"));
    seatsRow->addWidget(LDop_Seat);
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
    // Names the Ctrl keys that keyPress serves anywhere in the pane, outside the log.
    LBuffer = new QLabel(QStringLiteral("Ctrl-F2 - Копировать  Ctrl-F3 - Загрузить Ctrl-F4 - Просмотр"), this);
    LBuffer->setObjectName(QStringLiteral("LBuffer"));
    Tint(LBuffer, QColor(0, 0, 128));
    left->addWidget(LBuffer);

    // The strip of a departed sheet.
    GbRetSale = new QGroupBox(this);
    GbRetSale->setObjectName(QStringLiteral("GbRetSale"));
    // The top row holds the question and the ДА/НЕТ buttons; the second row holds the sheet-code
    // caption and field.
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
    // НЕТ does what Esc on either button does: back to the day list.
    connect(BtRetNo, &QPushButton::clicked, this, [this] { host_.ShowDayList(); });
    connect(BtRetYes, &QPushButton::clicked, this, [this] {
        // ДА reveals the code row and moves focus into it. Enter there runs ConfirmReturnToSale
        // through keyPress.
        LRoll->show();
        EdRoll->show();
        EdRoll->setFocus(Qt::OtherFocusReason);
    });

    // Failure reasons: read-only choice lines.
    GbReason = new QGroupBox(QStringLiteral("Причина срыва рейса"), this);
    GbReason->setObjectName(QStringLiteral("GbReason"));
    auto* rl = new QVBoxLayout(GbReason);
    rl->setSpacing(2);
    // One line per reason of the variant: nine in the schedule, eight in the log.
    for (int i = 0; i < reasons().size(); ++i) {
        auto* line = makeEdit(GbReason, "EdReason",
                              QStringLiteral("Enter - выбор причины срыва Вверх/Вниз - другая причина F9 - рейсы"));
        // The name given to makeEdit is replaced here by a numbered one, starting from EdReason1.
        line->setObjectName(QStringLiteral("EdReason%1").arg(i + 1));
        line->setText(reasons()[i].line);
        line->setReadOnly(true);
        TFmBase::setChoiceLine(line);
        rl->addWidget(line);
        // The position in EdReasons equals the position in reasons(), and keyPress passes it
        // straight to PickReason.
        EdReasons << line;
    }
    left->addWidget(GbReason);
    // A chosen reason waits for Enter on the carrier field: it stays in sight.
    LPendingFailure = new QLabel(this);
    LPendingFailure->setObjectName(QStringLiteral("LPendingFailure"));
    LPendingFailure->setWordWrap(true);
    Tint(LPendingFailure, QColor(128, 0, 0), true);
    // Hidden until a reason is picked.
    LPendingFailure->hide();
    left->addWidget(LPendingFailure);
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
    // The grid is created with the pane as its parent. Adding it to this layout moves it under
    // GbMark_Bus, so hiding the box hides the grid too.
    DBGMark_Bus = MakePickGrid(this, "DBGMark_Bus", models_,
                           QStringLiteral("Enter - выбор Esc - отказаться  F9 - к маршрутам F10 - ВЫХОД"));
    ml->addWidget(EdFindMark_Bus);
    ml->addWidget(DBGMark_Bus, 1);
    right->addWidget(GbMark_Bus, 1);

    GbCarrier = new QGroupBox(QStringLiteral("Перевозчики"), this);
    GbCarrier->setObjectName(QStringLiteral("GbCarrier"));
    auto* cl = new QVBoxLayout(GbCarrier);
    // The carrier search takes up to 100 characters, against 30 for a model.
    EdFindCarrier = makeEdit(GbCarrier, "EdFindCarrier",
                             QStringLiteral("Укажите наименование и нажмите Enter F5 - поиск по фрагменту F9 - к "
                                            "маршрутам F10 - ВЫХОД Esc-Отказаться"),
                             100);
    DBGCarrier = MakePickGrid(this, "DBGCarrier", carriers_,
                          QStringLiteral("Enter - выбор Esc - отказаться  F9 - к маршрутам F10 - ВЫХОД"));
    cl->addWidget(EdFindCarrier);
    cl->addWidget(DBGCarrier, 1);
    right->addWidget(GbCarrier, 1);

    GbBas = new QGroupBox(QStringLiteral("Автобусы "), this);
    GbBas->setObjectName(QStringLiteral("GbBas"));
    auto* bl = new QVBoxLayout(GbBas);
    auto* bTop = new QHBoxLayout;
    // At most four characters: the digits sought in a plate, as FilterRouteBuses takes them.
    EdBas = makeEdit(GbBas, "EdBas", QStringLiteral("Укажите цифры в номере автомобиля и нажмите Enter F3-Все"), 4);
    EdBas->setMaximumWidth(digit * 10);
    LBasInf = new QLabel(GbBas);
    LBasInf->setObjectName(QStringLiteral("LBasInf"));
    bTop->addWidget(EdBas);
    bTop->addWidget(LBasInf, 1);
    DBGBas = MakePickGrid(this, "DBGBas", buses_, QStringLiteral("Enter-Выбор Esc-Отказаться F3-Все "));
    // Every column as wide as its longest value (carriers' names are long);
    // the list scrolls sideways rather than cut one.
    DBGBas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGBas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DBGBas->setWordWrap(false);
    bl->addLayout(bTop);
    bl->addWidget(DBGBas, 1);
    right->addWidget(GbBas, 1);
    right->addStretch(0);
}

// The editable fields in tab order, matching the form rows. The log leaves out the extra seats,
// which it hides.
QList<QWidget*> TCruiseDispatchPane::fields() const
{
    if (isLog())
        return {EdMark_Bus, DBESeat, EdCarrier, DBENomer_Bus, DBEFio_Driver, DBEBul};
    return {EdMark_Bus, DBESeat, EdCarrier, DBENomer_Bus, DBEFio_Driver, DBEBul, DBEDop_Seat};
}

void TCruiseDispatchPane::hideLists()
{
    // Hides the three lists and the reason box. The return-to-sale strip and the pending-failure
    // label are not touched.
    GbMark_Bus->hide();
    GbCarrier->hide();
    GbBas->hide();
    GbReason->hide();
}
