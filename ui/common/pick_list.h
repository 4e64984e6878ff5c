#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class SettingsRecord;

// A pick list: rows of a key and the columns shown.
class TPickModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        int key = 0;
        QVariantList cells;
        QVariantList extra;   // values the chooser needs but the grid does not show
    };

    explicit TPickModel(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setRows(QVector<Row> rows);
    const QVector<Row>& rows() const { return rows_; }
    const Row& row(int i) const { return rows_.at(i); }

private:
    QStringList headers_;
    QVector<Row> rows_;
};

// Where a pick list's rows come from: a table, its key, the columns shown and
// the values the chooser needs besides (all names the program gives, never
// typed text). The search goes over `nameColumn`.
struct TPickSource {
    QString table;
    QString key;
    QStringList shown;               // the first one is searched unless nameColumn is set
    QStringList extra;
    QString nameColumn;              // default: shown.first()
    QString order;                   // default: the searched column
};

enum class TPickSearch {
    Prefix,     // rows whose name begins with the text (every key of a search field)
    Fragment,   // rows whose name contains the text (F5); an empty text lists every row
};

// Reads the rows of `source` whose name matches `text` (letter case ignored,
// the text bound as a parameter) into `model`, in one statement. False on a
// database error (the model is emptied).
bool LoadPickList(const QSqlDatabase& db, const TPickSource& source, const QString& text, TPickSearch search,
                  TPickModel* model);

// Whether a list's search field re-reads the list on every key (the setting
// FFIRST "T" or unset) or only on Enter.
bool SearchOnEveryKey(const SettingsRecord& settings);
