#pragma once

#include <QDate>
#include <QString>

#include "db/data_table.h"
#include "dispatch/diary_print.h"
#include "ui/common/form_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDateField;
class TDmSt;
class TTableModel;

// Printing of the dispatcher's log ("Печать ДЖ", main menu 6): the trip
// sheets of a period with their bus, driver and money, the summary by trip
// kind, and three documents: the log, the log by kinds and the totals. The
// list leaves out trips ending at this station; the summary and every
// document are made of the same rows, so their totals are the sums of the
// lines printed. Nothing is written.
class TFmPrn_Diary : public TFmBase {
    Q_OBJECT
public:
    explicit TFmPrn_Diary(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmPrn_Diary() override;

    // Reads the list of the period with the trip-number and route filters
    // (one statement) and the summary made of it; the list shows every kind.
    void LoadLogList();
    // The same before a document by kinds (the list is read again).
    void LoadKindTotals() { LoadLogList(); }
    // Shows only the trips of one kind (moving in the summary grid).
    void ShowKind(const QString& kind);

    // The documents; each prints the whole list as read (every kind).
    bool PrintLog(DiaryOutput output);
    bool PrintLogByKinds(DiaryOutput output);
    bool PrintTotals(DiaryOutput output);
    void ExportGrid();

    const DataTable& LogRows() const { return rows_; }
    const DataTable& KindRows() const { return kinds_; }
    TTableModel* List() const { return list_; }
    TTableModel* Summary() const { return summary_; }

    // Components.
    TDateField* DtFrom = nullptr;
    TDateField* DtTo = nullptr;
    QLineEdit* EdNomer = nullptr;
    QLineEdit* EdRoute = nullptr;
    QPushButton* BtPrint = nullptr;
    QPushButton* BtPrintVid = nullptr;
    QPushButton* BtPrintItog = nullptr;
    QLabel* LbCruiseWork = nullptr;
    QTableView* DBGCruise_Work = nullptr;
    QTableView* DBGCruise_Vid = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override;

private:
    bool render(const char* templateName, rpt::RenderedReport* out);
    bool print(const char* templateName, DiaryOutput output);

    TDmSt& dm_;
    DataTable rows_;    // the list as read: every kind
    DataTable kinds_;
    QDate from_, to_;   // the period of the rows read
    TTableModel* list_ = nullptr;
    TTableModel* summary_ = nullptr;
    bool resetting_ = false;
};
