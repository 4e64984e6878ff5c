#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>

#include "ui/common/form_base.h"
#include "ui/common/pickers.h"

class QLabel;
class QLineEdit;
class QTableView;
class TDmSt;

// One cash desk as the list shows it.
struct TCashDeskRow {
    int Checkout = 0;
    QString Name;
    QString Inf;
};

// The cash desks ("Касса", "Информация"), edited in place; each changed cell
// is stored at once.
class TCashDeskModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColInf, ColumnCount };
    using Saver = std::function<bool(const TCashDeskRow& row, int column, const QString& value)>;

    explicit TCashDeskModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setSaver(Saver saver) { saver_ = std::move(saver); }
    // The desks whose name contains `fragment` (letter case ignored, bound),
    // ordered by key: one statement.
    bool load(const QSqlDatabase& db, const QString& fragment);

    const QVector<TCashDeskRow>& rows() const { return rows_; }
    const TCashDeskRow* row(int i) const { return i >= 0 && i < rows_.size() ? &rows_[i] : nullptr; }
    int rowOf(int checkout) const;

private:
    QVector<TCashDeskRow> rows_;
    Saver saver_;
};

// The cash desks ("Кассы"): opened to choose a desk (PickCashDesk); desks can
// be added and their name and information edited in place. The find field
// narrows the list by a fragment of the name as it is typed.
class TFmChackOut : public TFmBase {
    Q_OBJECT
public:
    explicit TFmChackOut(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmChackOut() override;

    // The cash-desk picker: the list shown modally; the chosen desk's key and
    // name, key 0 when closed without choosing.
    static TPick PickCashDesk(TDmSt& dm, QWidget* parent = nullptr);
    const TPick& Picked() const { return picked_; }

    void LoadList();    // every desk whose name holds the find text
    void AddDesk();     // Enter in EdName
    void Choose();      // Enter or a double click in the list

    TCashDeskModel* List() const { return list_; }
    const TCashDeskRow* CurrentRow() const;

    // Components.
    QLineEdit* EdFind = nullptr;
    QLineEdit* EdName = nullptr;
    QLabel* DBTextCheckOut = nullptr;
    QTableView* DBGCheckOut = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void cancel() override;

private:
    bool saveCell(const TCashDeskRow& row, int column, const QString& value);
    void setCurrent(int checkout);

    TDmSt& dm_;
    TCashDeskModel* list_ = nullptr;
    TPick picked_;
};
