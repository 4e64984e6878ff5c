/*
 * Builds the print window for the dispatcher's log: a filter row (two dates, trip number, route),
 * a grid of trip sheets, a grid of totals per trip kind, and three print buttons. LoadLogList is
 * the only path that reads data. It fills rows_ through diary::LoadLog, derives kinds_ from those
 * rows with diary::KindTotals, and pushes both into the two models; from_ and to_ keep the period
 * of that read. Every document goes through print, which renders a template from rows_, kinds_ and
 * that period in render, then passes the result to OutputDiaryDocument. Moving in the totals grid
 * only narrows the displayed list through ShowKind, so rows_ stays whole and every document still
 * covers all kinds.
 */
#include "dispatch/fm_prn_diary.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "dispatch/diary_data.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/table_model.h"

using F = TTableModel::Format;

TFmPrn_Diary::TFmPrn_Diary(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmPrn_Diary"));
    setWindowTitle(QStringLiteral("Печать ДЖ"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("ДАТА"), this));
    // Both ends of the period start at today, so the LoadLogList call at the end of the
    // constructor reads a one-day period.
    const QDate today = QDate::currentDate();
    const QString dateHint = QStringLiteral("Укажите дату отчета и нажмите Enter F10-ВЫХОД");
    DtFrom = new TDateField(today, this);
    DtFrom->setObjectName(QStringLiteral("DtFrom"));
    DtFrom->setStatusTip(dateHint);
    DtTo = new TDateField(today, this);
    DtTo->setObjectName(QStringLiteral("DtTo"));
    DtTo->setStatusTip(dateHint);
    EdNomer = new QLineEdit(this);
    EdNomer->setObjectName(QStringLiteral("EdNomer"));
    EdNomer->setMaxLength(15);
    EdNomer->setStatusTip(QStringLiteral("Укажите номер рейса и нажмите Enter"));
    top->addWidget(DtFrom);
    top->addWidget(DtTo);
    top->addWidget(new QLabel(QStringLiteral("Номер рейса"), this));
    top->addWidget(EdNomer);
    BtPrint = new QPushButton(QStringLiteral("Печать"), this);
    BtPrint->setObjectName(QStringLiteral("BtPrint"));
    BtPrintVid = new QPushButton(QStringLiteral("Печать по видам"), this);
    BtPrintVid->setObjectName(QStringLiteral("BtPrintVid"));
    BtPrintItog = new QPushButton(QStringLiteral("Печать итогов"), this);
    BtPrintItog->setObjectName(QStringLiteral("BtPrintItog"));
    top->addWidget(BtPrint);
    top->addWidget(BtPrintVid);
    top->addWidget(BtPrintItog);
    top->addStretch(1);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GbCruise_Work"));
    auto* gl = new QVBoxLayout(group);
    auto* routeLine = new QHBoxLayout;
    gl->addLayout(routeLine);
    routeLine->addWidget(new QLabel(QStringLiteral("Маршрут"), group));
    EdRoute = new QLineEdit(group);
    EdRoute->setObjectName(QStringLiteral("EdRoute"));
    EdRoute->setMaxLength(50);
    EdRoute->setStatusTip(QStringLiteral("Укажите наименование маршрута и нажмите Enter"));
    routeLine->addWidget(EdRoute, 1);
    LbCruiseWork = new QLabel(group);
    LbCruiseWork->setObjectName(QStringLiteral("LbCruiseWork"));
    routeLine->addWidget(LbCruiseWork);

    // Each entry pairs a header with the DataTable field it shows and an optional display format.
    // The row-change handler below also reads RCRUISE_WORK from this model, which is not among
    // these columns.
    list_ = new TTableModel(
        {{QStringLiteral("Дата"), QStringLiteral("RDAT"), F::Date},
         {QStringLiteral("Время отпрления"), QStringLiteral("RTIME_DEP"), F::Time},
         {QStringLiteral("Номер"), QStringLiteral("RNOMER")},
         {QStringLiteral("Наименование маршрута"), QStringLiteral("RNROUTE")},
         {QStringLiteral("Факт вр приб"), QStringLiteral("RTIME_OBR"), F::Time},
         {QStringLiteral("Факт время отпр"), QStringLiteral("RTIME_FACT"), F::Time},
         {QStringLiteral("Статус ведомости"), QStringLiteral("RSTATUS")},
         {QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
         {QStringLiteral("Марка машины"), QStringLiteral("RNMARK_BUS")},
         {QStringLiteral("Вместимость"), QStringLiteral("RSEAT"), F::Number},
         {QStringLiteral("Гос номер"), QStringLiteral("RNOMER_BUS")},
         {QStringLiteral("ФИО"), QStringLiteral("RFIO_DRIVER")},
         {QStringLiteral("БУЛ"), QStringLiteral("RBUL")},
         {QStringLiteral("Услуги перевоз"), QStringLiteral("RPRICE"), F::Money},
         {QStringLiteral("Автостанц сбор"), QStringLiteral("RST_TAKE"), F::Money},
         {QStringLiteral("Багаж"), QStringLiteral("RBAG"), F::Number},
         {QStringLiteral("Сумма багажа"), QStringLiteral("RSUM_BAG"), F::Money},
         {QStringLiteral("Усл пред прод"), QStringLiteral("RKOMISSION"), F::Money},
         {QStringLiteral("Продано билетов"), QStringLiteral("RKOL"), F::Number}},
        this);
    // The hint lists the keys that formKeyPress handles while this grid or the summary grid has
    // focus.
    DBGCruise_Work = MakeGrid(group, "DBGCruise_Work",
                              QStringLiteral("F2-Печать F3-Печать по виду рейса  F4-Печать итогов  F9-Дата F10-ВЫХОД"),
                              list_);
    gl->addWidget(DBGCruise_Work, 1);
    outer->addWidget(group, 3);

    auto* totals = new QGroupBox(QStringLiteral("Итоги"), this);
    totals->setObjectName(QStringLiteral("GbItog"));
    auto* tl = new QVBoxLayout(totals);
    // The summary handler below reads RVID from this model to pick the kind for ShowKind; that
    // field is not shown as a column.
    summary_ = new TTableModel({{QStringLiteral("Тип рейса"), QStringLiteral("NameVid")},
                                {QStringLiteral("Всего"), QStringLiteral("RIt"), F::Number},
                                {QStringLiteral("Отправлено"), QStringLiteral("Ro"), F::Number},
                                {QStringLiteral("Срывы"), QStringLiteral("Rs"), F::Number},
                                {QStringLiteral("Усл перевозчика"), QStringLiteral("PRICE"), F::Money},
                                {QStringLiteral("Ст сбор"), QStringLiteral("ST_TAKE"), F::Money},
                                {QStringLiteral("Багаж"), QStringLiteral("BAG"), F::Number},
                                {QStringLiteral("Сум багаж"), QStringLiteral("SUM_BAG"), F::Money},
                                {QStringLiteral("Билетов"), QStringLiteral("KOL"), F::Number}},
                               this);
    DBGCruise_Vid = MakeGrid(totals, "DBGCruise_Vid", QString(), summary_);
    tl->addWidget(DBGCruise_Vid);
    outer->addWidget(totals, 1);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    // Enter moves through the two dates and the trip number in this order; Enter in the
    // trip-number field ends in confirm, which rereads the list.
    setEnterOrder({DtFrom, DtTo, EdNomer});

    connect(DBGCruise_Work->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // With no current row the label is emptied rather than left showing the previous
                // trip's key.
                LbCruiseWork->setText(cur.isValid() ? list_->value(cur.row(), QStringLiteral("RCRUISE_WORK")).toString()
                                                    : QString());
            });
    connect(DBGCruise_Vid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // LoadLogList sets resetting_ while it replaces both models, so the selection
                // changes caused by that reset do not call ShowKind. Without the flag, ShowKind
                // would overwrite the full list that was just set with the rows of one kind.
                if (!resetting_ && cur.isValid())
                    ShowKind(summary_->value(cur.row(), QStringLiteral("RVID")).toString());
            });
    // The buttons reread the list first, so the preview follows whatever is currently typed in the
    // filter fields.
    connect(BtPrint, &QPushButton::clicked, this, [this] {
        LoadLogList();
        PrintLog(DiaryOutput::Preview);
    });
    connect(BtPrintVid, &QPushButton::clicked, this, [this] {
        // LoadKindTotals is LoadLogList, so this rereads the list and rebuilds kinds_ before the
        // document by kinds is made.
        LoadKindTotals();
        PrintLogByKinds(DiaryOutput::Preview);
    });
    connect(BtPrintItog, &QPushButton::clicked, this, [this] {
        LoadKindTotals();
        PrintTotals(DiaryOutput::Preview);
    });

    resize(1000, 700);
    // The form opens with the list for today already read.
    LoadLogList();
}

TFmPrn_Diary::~TFmPrn_Diary() = default;

void TFmPrn_Diary::LoadLogList()
{
    diary::TLogFilter f;
    f.from = DtFrom->date();
    f.to = DtTo->date();
    f.nomer = EdNomer->text();
    f.route = EdRoute->text();
    // The station key from the settings goes into the filter together with the dates, trip number
    // and route.
    f.ownStation = dm_.QSetting().integer(Setting::STATION);
    QSqlError err;
    // If either date is invalid, no query runs and no message is shown; the list and the summary
    // simply become empty.
    if (!f.from.isValid() || !f.to.isValid()) {
        rows_ = DataTable();
    } else if (!diary::LoadLog(dm_.DBTrans(), f, &rows_, &err)) {
        Messages::Show(errorText(err), this);
    }
    // The period is stored even when the dates were invalid, so render always gets the dates of
    // the last attempt.
    from_ = f.from;
    to_ = f.to;
    kinds_ = diary::KindTotals(rows_);
    resetting_ = true;
    list_->setRows(rows_);
    summary_->setRows(kinds_);
    resetting_ = false;
    // Selecting row 0 fires the row-change handler that fills the label. With no rows there is no
    // row to select, so the label is cleared here instead.
    if (list_->rowCount() > 0)
        DBGCruise_Work->setCurrentIndex(list_->index(0, 0));
    else
        LbCruiseWork->clear();
}

void TFmPrn_Diary::ShowKind(const QString& kind)
{
    // Only the displayed model changes; rows_ and kinds_ keep every kind, so a print after this
    // still covers the whole list.
    list_->setRows(diary::RowsOfKind(rows_, kind, false));
    if (list_->rowCount() > 0)
        DBGCruise_Work->setCurrentIndex(list_->index(0, 0));
    else
        LbCruiseWork->clear();
}

// Returns false after showing the renderer's error text; out is meant to be used only when this
// returns true.
bool TFmPrn_Diary::render(const char* templateName, rpt::RenderedReport* out)
{
    QString error;
    if (!diary::RenderLog(dm_.QSetting(), templateName, rows_, kinds_, from_, to_, out, &error)) {
        ShowDiaryFailure(error, this);
        return false;
    }
    return true;
}

bool TFmPrn_Diary::print(const char* templateName, DiaryOutput output)
{
    rpt::RenderedReport r;
    if (!render(templateName, &r))
        return false;
    // The report's own setup decides whether the print dialog is shown; where the output goes is
    // chosen by the output argument.
    return OutputDiaryDocument(dm_, r, output, r.setup.printDialog, this);
}

bool TFmPrn_Diary::PrintLog(DiaryOutput output) { return print(diary::kLogTemplate, output); }

bool TFmPrn_Diary::PrintLogByKinds(DiaryOutput output) { return print(diary::kLogKindsTemplate, output); }

bool TFmPrn_Diary::PrintTotals(DiaryOutput output) { return print(diary::kLogTotalsTemplate, output); }

// Ctrl+E exports the trip grid to a spreadsheet in the configured PDF folder, even when the key is
// pressed in the summary grid.
void TFmPrn_Diary::ExportGrid() { ExportGridToSpreadsheet(*DBGCruise_Work, dm_.Config().pdfDir); }

void TFmPrn_Diary::confirm()
{
    // Enter in the trip-number field.
    LoadLogList();
    // Focus moves to the trip grid so the F-keys below act at once.
    DBGCruise_Work->setFocus(Qt::OtherFocusReason);
}

bool TFmPrn_Diary::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    if (target == DBGCruise_Work || target == DBGCruise_Vid) {
        // Ctrl+E is tested before the modifier check below, which would otherwise reject it.
        if (key == Qt::Key_E && (e->modifiers() & Qt::ControlModifier)) {
            ExportGrid();
            return true;
        }
        // Any modifier other than the keypad flag hands the key on, so Shift+F2 and similar
        // combinations are not taken here.
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key) {
        // F2 prints rows_ as last read, without rereading; F3 and F4 reread the list first.
        case Qt::Key_F2:
            PrintLog(DiaryOutput::Direct);
            return true;
        case Qt::Key_F3:
            LoadKindTotals();
            PrintLogByKinds(DiaryOutput::Direct);
            return true;
        case Qt::Key_F4:
            LoadKindTotals();
            PrintTotals(DiaryOutput::Direct);
            return true;
        case Qt::Key_F9:
            // F9 sends focus back to the first date so a new period can be entered.
            DtFrom->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            return false;
        }
    }
    if (target == EdRoute && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return true;   // applies at the next reading of the list
    return false;
}
