/*
 * Fills a generic table model with rows that a single SQL statement reads, built from a
 * TPickSource. LoadPickList selects the key, then the shown columns, then the extra columns. It
 * filters on the lowercased search column with a bound LIKE parameter and hands the rows to
 * TPickModel::setRows, which resets the model. Shown values become trimmed text; extra values stay
 * as the database returned them.
 */
#include "ui/common/pick_list.h"

#include <QSqlQuery>

#include "app/settings.h"
#include "db/sql.h"
#include "util/utils.h"

TPickModel::TPickModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers))
{
}

int TPickModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TPickModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

QVariant TPickModel::data(const QModelIndex& index, int role) const
{
    // The tooltip carries the whole text of a cell too narrow for it.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& r = rows_.at(index.row());
    // A row with fewer cells than there are headers yields an empty value for the missing columns
    // instead of failing.
    return index.column() < r.cells.size() ? r.cells.at(index.column()) : QVariant();
}

QVariant TPickModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
        return headers_.at(section);
    return QAbstractTableModel::headerData(section, o, role);
}

void TPickModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

bool LoadPickList(const QSqlDatabase& db, const TPickSource& source, const QString& text, TPickSearch search,
                  TPickModel* model)
{
    const QString name = source.nameColumn.isEmpty() ? source.shown.value(0) : source.nameColumn;
    QStringList columns{source.key};
    columns << source.shown << source.extra;
    QString sql = QStringLiteral("SELECT %1 FROM %2\n").arg(columns.join(QStringLiteral(", ")), source.table);
    // The order clause starts with a newline. The unfiltered query drops it with mid(1), because
    // the SELECT text already ends with one.
    const QString order = QStringLiteral("\nORDER BY ") + (source.order.isEmpty() ? name : source.order);
    const QString t = text.trimmed().toLower();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = false;
    // A Fragment search with blank text lists every row. A blank Prefix search still goes through
    // LIKE with the pattern "%", which matches every row whose name is not null.
    if (search == TPickSearch::Fragment && t.isEmpty()) {
        ok = exec(q, sql + order.mid(1));
    } else {
        // Only the search text is bound; the column and table names are spliced into the
        // statement, which is why a TPickSource must carry names the program gives. The CAST gives
        // the parameter a declared type.
        sql += QStringLiteral("WHERE (LOWER(%1) LIKE CAST(? AS VARCHAR(200)))").arg(name) + order;
        // For the text " Ab ", Prefix binds "ab%" and Fragment binds "%ab%".
        const QString pattern = search == TPickSearch::Fragment ? QLatin1Char('%') + t + QLatin1Char('%')
                                                                 : t + QLatin1Char('%');
        ok = exec(q, sql, {pattern});
    }
    QVector<TPickModel::Row> rows;
    if (ok) {
        const int shown = int(source.shown.size());
        while (q.next()) {
            TPickModel::Row r;
            // Column 0 is always the key, the shown columns follow from 1, and the extras come
            // after them: with two shown columns the first extra is value 3.
            r.key = q.value(0).toInt();
            for (int i = 0; i < shown; ++i)
                r.cells << TrimmedText(q.value(1 + i));
            for (int i = 0; i < source.extra.size(); ++i)
                r.extra << q.value(1 + shown + i);
            rows << r;
        }
    }
    // The model is reset even when the query fails, so an error leaves the model empty.
    model->setRows(std::move(rows));
    return ok;
}

bool SearchOnEveryKey(const SettingsRecord& settings)
{
    const QString f = settings.text(Setting::FFIRST).trimmed();
    return f.isEmpty() || f == QLatin1String("T");
}
