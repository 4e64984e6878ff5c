/*
 * Builds the failures report: failed trips in a date period, optionally narrowed to one carrier,
 * and printed as one of three documents. Enter in the carrier field calls LoadFailures, which
 * reads the whole period into all_ and fills the grid with the chosen carrier's rows. The print
 * paths filter all_ again by the current carrier and render a template from it. As a result, a
 * carrier changed after the last Enter shows up in print but not in the grid until Enter is
 * pressed again.
 */
#include "dispatch/fm_failure.h"

#include <QCheckBox>
#include <QHBoxLayout>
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
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"

using F = TTableModel::Format;

TFmFailure::TFmFailure(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmFailure"));
    setWindowTitle(QStringLiteral("Отчет о срывах рейсов"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    const QDate today = QDate::currentDate();
    top->addWidget(new QLabel(QStringLiteral("Период"), this));
    DtFrom = new TDateField(today, this);
    DtFrom->setObjectName(QStringLiteral("DtFrom"));
    DtFrom->setStatusTip(QStringLiteral("Укажите дату начала отчета F10-ВЫХОД"));
    DtTo = new TDateField(today, this);
    DtTo->setObjectName(QStringLiteral("DtTo"));
    DtTo->setStatusTip(QStringLiteral("Укажите дату окончания отчета F9-Дата начала отчета F10-ВЫХОД"));
    top->addWidget(DtFrom);
    top->addWidget(DtTo);
    top->addWidget(new QLabel(QStringLiteral("Перевозчик"), this));
    EdCarrier = new QLineEdit(this);
    EdCarrier->setObjectName(QStringLiteral("EdCarrier"));
    EdCarrier->setReadOnly(true);
    EdCarrier->setStatusTip(
        QStringLiteral("Информация о перевозчике F2-Выбор Esc-Очистить Enter-Отбор F9-Дата F10-ВЫХОД"));
    top->addWidget(EdCarrier, 1);
    BtGeneral = new QPushButton(QStringLiteral("Общая"), this);
    BtGeneral->setObjectName(QStringLiteral("BtGeneral"));
    BtCarriers = new QPushButton(QStringLiteral("По первозчикам"), this);
    BtCarriers->setObjectName(QStringLiteral("BtCarriers"));
    BtKinds = new QPushButton(QStringLiteral("По видам"), this);
    BtKinds->setObjectName(QStringLiteral("BtKinds"));
    top->addWidget(BtGeneral);
    top->addWidget(BtCarriers);
    top->addWidget(BtKinds);

    // Each column is bound to a field of the failure rows by name; the date and departure columns
    // are formatted as date and time.
    list_ = new TTableModel({{QStringLiteral("Дата"), QStringLiteral("RDAT"), F::Date},
                             {QStringLiteral("Отправление"), QStringLiteral("RTIME_DEP"), F::Time},
                             {QStringLiteral("Номер"), QStringLiteral("RNOMER")},
                             {QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                             {QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
                             {QStringLiteral("Причина"), QStringLiteral("RSTATUS_REASON")}},
                            this);
    DBGFailure = MakeGrid(this, "DBGFailure",
                          QStringLiteral("F2-Печать общий F3-Печать по перевозчикам F4-Печать по видам F9-Дата "
                                         "F10-ВЫХОД"),
                          list_);
    outer->addWidget(DBGFailure, 1);
    ChPage = new QCheckBox(QStringLiteral("Печать с указанной страницы (Ctrl-P -установить)"), this);
    ChPage->setObjectName(QStringLiteral("ChPage"));
    ChPage->setStatusTip(
        QStringLiteral("При установке данного признака появляется возможность печати с указанной страницы"));
    outer->addWidget(ChPage);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    setEnterOrder({DtFrom, DtTo, EdCarrier});

    // Only the general report's button reads the page checkbox. Its value is kept, so a later F2
    // direct print also uses it.
    connect(BtGeneral, &QPushButton::clicked, this, [this] {
        generalDialog_ = ChPage->isChecked();
        PrintGeneral(DiaryOutput::Preview);
    });
    connect(BtCarriers, &QPushButton::clicked, this, [this] { PrintByCarriers(DiaryOutput::Preview); });
    connect(BtKinds, &QPushButton::clicked, this, [this] { PrintByKinds(DiaryOutput::Preview); });

    resize(1000, 700);
}

TFmFailure::~TFmFailure() = default;

// Remembers the period used so that printing shares it. With an invalid date, the table is emptied
// rather than read. If the read fails, the message is shown and the grid is still rebuilt from
// all_.
void TFmFailure::LoadFailures()
{
    from_ = DtFrom->date();
    to_ = DtTo->date();
    QSqlError err;
    if (!from_.isValid() || !to_.isValid())
        all_ = DataTable();
    else if (!diary::LoadFailures(dm_.DBTrans(), from_, to_, &all_, &err))
        Messages::Show(errorText(err), this);
    // The first row becomes current so the grid's keys have a row to act on straight away.
    list_->setRows(diary::FailuresOf(all_, carrier_, QString(), true));
    if (list_->rowCount() > 0)
        DBGFailure->setCurrentIndex(list_->index(0, 0));
}

// A carrier of zero or less clears the field's text, which is how ClearCarrier empties it.
void TFmFailure::SetCarrier(int carrier, const QString& name)
{
    carrier_ = carrier;
    EdCarrier->setText(carrier > 0 ? name.trimmed() : QString());
}

void TFmFailure::PickCarrier()
{
    // A zero key means nothing was picked, and the previously chosen carrier stays.
    const TPick p = Pick(TBook::Carrier, dm_, this);
    if (p.key != 0)
        SetCarrier(p.key, p.text);
}

void TFmFailure::ClearCarrier() { SetCarrier(0, QString()); }

// The dates fall back to the fields' dates when no period has been loaded yet. A failed render is
// reported and returns false without printing.
bool TFmFailure::print(const char* templateName, DiaryOutput output, bool showDialog)
{
    rpt::RenderedReport r;
    QString error;
    const DataTable shown = diary::FailuresOf(all_, carrier_, QString(), true);
    const QDate from = from_.isValid() ? from_ : DtFrom->date();
    const QDate to = to_.isValid() ? to_ : DtTo->date();
    if (!diary::RenderFailures(dm_.QSetting(), templateName, all_, shown, carrier_, from, to, &r, &error)) {
        ShowDiaryFailure(error, this);
        return false;
    }
    return OutputDiaryDocument(dm_, r, output, showDialog, this);
}

bool TFmFailure::PrintGeneral(DiaryOutput output) { return print(diary::kFailuresTemplate, output, generalDialog_); }

bool TFmFailure::PrintByCarriers(DiaryOutput output)
{
    return print(diary::kFailuresCarriersTemplate, output, false);
}

bool TFmFailure::PrintByKinds(DiaryOutput output) { return print(diary::kFailuresKindsTemplate, output, false); }

// Exporting an empty grid is skipped. The file is offered in the configured PDF directory.
void TFmFailure::ExportGrid()
{
    if (list_->rowCount() == 0)
        return;
    ExportGridToSpreadsheet(*DBGFailure, dm_.Config().pdfDir);
}

void TFmFailure::TogglePageCheck() { ChPage->setChecked(!ChPage->isChecked()); }

void TFmFailure::confirm()
{
    // Enter in the carrier field.
    LoadFailures();
    DBGFailure->setFocus(Qt::OtherFocusReason);
}

bool TFmFailure::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    // Ctrl+P is tested before the modifier filter below, which would otherwise drop it.
    if (key == Qt::Key_P && e->modifiers() == Qt::ControlModifier) {
        TogglePageCheck();
        return true;
    }
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    // F9 returns to the start date from every later input, but not from DtFrom itself.
    if (key == Qt::Key_F9 && (target == DtTo || target == EdCarrier || target == DBGFailure)) {
        DtFrom->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (target == EdCarrier) {
        if (key == Qt::Key_Escape) {
            ClearCarrier();
            return true;
        }
        if (key == Qt::Key_F2) {
            PickCarrier();
            return true;
        }
        return false;
    }
    // The grid's F-keys print directly, while the buttons open a preview instead.
    if (target == DBGFailure) {
        switch (key) {
        case Qt::Key_F2:
            PrintGeneral(DiaryOutput::Direct);
            return true;
        case Qt::Key_F3:
            PrintByCarriers(DiaryOutput::Direct);
            return true;
        case Qt::Key_F4:
            PrintByKinds(DiaryOutput::Direct);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool TFmFailure::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    // Ctrl+E acts on key release and only in the grid.
    if (target == DBGFailure && e->key() == Qt::Key_E && (e->modifiers() & Qt::ControlModifier)) {
        ExportGrid();
        return true;
    }
    return false;
}
