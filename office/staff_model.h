#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>

// One staff member as the directory lists it. The stored password never
// leaves the database: the list only learns whether there is one.
struct TStaffRow {
    int Cashier = 0;
    QString Nomer;
    QString Name;
    QString Kod;
    QString KodSt;
    QString Kassa, Disp, Adm, Buh, Manager;   // rights, "T" for yes
    QString Fired;
    QString InWork;
    QVariant Checkout;                        // null: no desk
    QString CheckoutName;
    bool HasPassword = false;

    bool fired() const { return Fired == QLatin1String("T"); }
    bool atWork() const { return InWork == QLatin1String("T"); }
};

// Which staff members the directory shows.
enum class TStaffStatus { Working = 0, Fired = 1, All = 2 };

// The staff list ("Код автостанции", "Имя"); both columns can be edited in
// place, each change handed to the saver, which stores it at once.
class TStaffModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColKodSt, ColName, ColumnCount };

    // Stores one edited cell of a row; false leaves the row as it was.
    using Saver = std::function<bool(const TStaffRow& row, int column, const QString& value)>;

    explicit TStaffModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setSaver(Saver saver) { saver_ = std::move(saver); }

    // Reads the staff whose name contains `fragment` (letter case ignored,
    // the text bound), of `status`, ordered by key: one statement.
    bool load(const QSqlDatabase& db, const QString& fragment, TStaffStatus status);

    const QVector<TStaffRow>& rows() const { return rows_; }
    const TStaffRow* row(int i) const { return i >= 0 && i < rows_.size() ? &rows_[i] : nullptr; }
    int rowOf(int cashier) const;

private:
    QVector<TStaffRow> rows_;
    Saver saver_;
};
