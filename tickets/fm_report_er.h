#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "ui/common/form_base.h"

class QLineEdit;
class QTableView;
class TDateField;
class TDmSt;

// One row of the print-error log with the name of its cashier.
struct TReportErRow {
    int ReportEr = 0;
    QDateTime Dat;
    QString NameCashier;
    QVariant Checkout;
    QString Inf;
    int Ticket = 0;
    int Kod = 0;
};

// "Дата", "Кассир", "Касса", "Информация".
class TReportErModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColDat, ColNameCashier, ColCheckout, ColInf, ColumnCount };

    explicit TReportErModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The rows of REPORT_ER that `where` selects (its "?" bound from
    // `binds`), with the cashiers' names, in one statement.
    bool load(const QSqlDatabase& db, const QString& where, const QVariantList& binds);
    const QVector<TReportErRow>& rows() const { return rows_; }

private:
    QVector<TReportErRow> rows_;
};

// "Журнал ошибок печати": print errors and reservation releases (KOD 1),
// selected by a period of days, a cashier and a cash desk. Read only.
class TFmReport_Er : public TFmBase {
    Q_OBJECT
public:
    explicit TFmReport_Er(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmReport_Er() override;

    // Opens the log on the release rows (KOD 1) of ticket `ticket` and shows
    // it modally.
    static void ShowPrintErrors(TDmSt& dm, int ticket, QWidget* parent = nullptr);

    void LoadTicket(int ticket);
    // The rows of the period DtRep..DtRep1, narrowed to the chosen cashier
    // and desk when they are set (Enter in EdCheckOut).
    void Select();
    void PickCashier();     // F2 in EdCashier
    void PickCheckOut();    // F2 in EdCheckOut
    void ClearCashier();    // Esc in EdCashier
    void ClearCheckOut();   // Esc in EdCheckOut

    TReportErModel* List() const { return list_; }
    int Cashier() const { return cashier_; }
    // The desk of the selection; -1: no condition (desk 0 is a real desk).
    int CheckOut() const { return checkout_; }

    // Components.
    TDateField* DtRep = nullptr;
    TDateField* DtRep1 = nullptr;
    QLineEdit* EdCashier = nullptr;
    QLineEdit* EdCheckOut = nullptr;
    QTableView* DBGReport_Er = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override { Select(); }

private:
    TDmSt& dm_;
    TReportErModel* list_ = nullptr;
    int cashier_ = 0;    // 0: no condition
    int checkout_ = -1;  // -1: no condition
};
