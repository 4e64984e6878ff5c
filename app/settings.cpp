/*
 * Keeps the SETTING table's first row, by key, in memory as a QSqlRecord and writes single fields
 * back. open reads that row and, when the table is empty, inserts a default row through the write
 * connection and reads it again; an existing row with no VAL_KOD gets 1. load uses a SELECT built
 * once from columns() and also looks up the station's name. value answers the NStation
 * pseudo-field from that name. post updates one column by the row's key and changes the cached
 * record only after commit.
 */
#include "app/settings.h"

#include "db/sql.h"

#include <QSqlQuery>

namespace Setting {

const std::vector<SettingKey>& InsertOrder()
{
    // Sets the order of the columns the default insert names; insertColumns and the bound defaults
    // follow it, so adding a key here adds a column to that insert.
    static const std::vector<SettingKey> keys = {
        KOL_CHAR,
        STATION,
        CHECK_INF,
        DAY_ROLL,
        DISTANCE_SEAT,
        ST_TAKE,
        KOMISSION,
        BAGGAGE,
        DOP_ST_TAKE,
        ST_TAKE_M,
        DEL_ZERO,
        DBF_1C,
        INF_COPY,
        BASE_REPORT,
        KOD_REPORT,
        SEND_REPORT,
        IHOST,
        IBASE,
        IUSER,
        IPASSWORD,
        M_PRINTER,
        INF_NOMER,
        FFIRST,
        VAL_FULL,
        VAL_SHORT,
        VAL_KOD,
        CALC_CURS,
        INF_CURS,
        Q_CURS,
        CONTROL_SUM,
        SUM_LIMIT,
        YES_ST_TAKE,
        YES_KOMISSION,
        BASE_1C,
        USER_1C,
        PWD_1C,
        S_FROM,
        S_USER,
        S_PWORD,
        S_SMTP,
        S_PORT,
        S_TO,
        S_FNAME,
    };
    return keys;
}

const std::vector<SettingKey>& Stored()
{
    // BAG_PROC and CONTR_SEAT are added after the insert columns, so they are stored settings that
    // the default insert does not name.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> all = InsertOrder();
        all.push_back(BAG_PROC);
        all.push_back(CONTR_SEAT);
        return all;
    }();
    return keys;
}

} // namespace Setting

const QStringList& SettingsRecord::insertColumns()
{
    // Built once, on first use, from the keys' names; a function-local static is initialised only
    // once, even with several threads.
    static const QStringList cols = [] {
        QStringList names;
        for (const SettingKey& k : Setting::InsertOrder())
            names << k.name();
        return names;
    }();
    return cols;
}

bool SettingsRecord::open(const QSqlDatabase& read, const QSqlDatabase& write, QSqlError* error)
{
    read_ = read;
    write_ = write;
    // open_ is set only at the end, so any failed step leaves the record marked as not open.
    open_ = false;
    if (!load(error))
        return false;

    if (key_ == 0) {
        // No row yet: the default record. The key is the database's to assign.
        const QStringList& cols = insertColumns();
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // Columns without an entry here are bound as an invalid QVariant, which goes into the row
        // as NULL.
        QVariantMap defaults = {
            {"KOL_CHAR", 6}, {"CHECK_INF", "F"}, {"DAY_ROLL", 15}, {"DISTANCE_SEAT", 300},
            {"ST_TAKE", 10.0}, {"KOMISSION", 10.0}, {"BAGGAGE", 10.0}, {"DOP_ST_TAKE", 10.0},
            {"ST_TAKE_M", 10.0}, {"VAL_KOD", 1},
        };
        Transaction tx(write_);
        QSqlQuery q(write_);
        if (!q.prepare(QStringLiteral("INSERT INTO SETTING(") + cols.join(QStringLiteral(", "))
                       + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"))) {
            if (error) *error = q.lastError();
            return false;
        }
        for (const QString& c : cols)
            q.addBindValue(defaults.value(c));
        if (!q.exec()) {
            if (error) *error = q.lastError();
            return false;
        }
        q.clear();
        if (!tx.commit()) {
            if (error) *error = tx.lastError();
            return false;
        }
        // Reloads so that record_ and key_ hold the row the database created, with the key it
        // assigned.
        if (!load(error))
            return false;
    } else if (value(Setting::VAL_KOD).isNull()) {
        // A row whose VAL_KOD is NULL gets 1, the same value the default row gets.
        if (!post(Setting::VAL_KOD, 1, error))
            return false;
    }
    open_ = true;
    return true;
}

void SettingsRecord::close()
{
    record_ = QSqlRecord();
    nStation_.clear();
    key_ = 0;
    open_ = false;
}

bool SettingsRecord::refresh(QSqlError* error)
{
    return load(error);
}

// Every column of the settings row, by name, in the table's order: the
// record is the whole row (reports print any of its columns). The scaled
// numbers are read as DOUBLE PRECISION, as the driver gives them anyway:
// for a NUMERIC column of a result it would ask the catalogue for the
// precision, once per column, which at start-up costs more than the row
// itself. A test holds this list to the table.
const QStringList& SettingsRecord::columns()
{
    static const QStringList names = QStringLiteral(
        "SETTING STATION KOL_CHAR CHECK_INF DAY_ROLL DISTANCE_SEAT ST_TAKE ST_TAKE_M DOP_ST_TAKE KOMISSION "
        "BAG_PROC CALC_TARIF CONTR_SEAT INF_NOMER FFIRST VAL_KOD BASE_REPORT KOD_REPORT IHOST IBASE IUSER "
        "IPASSWORD S_FROM S_USER S_PWORD S_SMTP S_PORT S_TO S_FNAME M_PRINTER CONTROL_SUM SUM_LIMIT PROXY "
        "DBF_1C BAGGAGE ST_TAKE_FIX KOMISSION_FIX BAGGAGE_FIX YES_ST_TAKE YES_KOMISSION HIDE_SEAT DEL_ZERO "
        "RET_DOP_BG CALC_CURS Q_CURS SEND_REPORT INF_SEAT TERMINAL INF_COPY BASE_1C USER_1C PWD_1C FP_NAME "
        "FP_SN VAL_FULL VAL_SHORT REMOTE_IP SUM_BG INF_CURS REST_CHECKBOX KOL_BAGGAGE FP_COM ST_DEST "
        "REMOTE_ST TIME_RET_TICKET FP_SPEED FP_CASHIER FP_PASSWORD CONTR_TIME").split(QLatin1Char(' '));
    return names;
}

static const QString& selectText()
{
    static const QString text = [] {
        // Only these four columns are cast; AS keeps each name, so lookups by name still find
        // them.
        static const QStringList scaled = {QStringLiteral("SUM_LIMIT"), QStringLiteral("SUM_BG"),
                                           QStringLiteral("INF_CURS"), QStringLiteral("REST_CHECKBOX")};
        QStringList cols;
        for (const QString& name : SettingsRecord::columns())
            cols << (scaled.contains(name) ? QStringLiteral("CAST(%1 AS DOUBLE PRECISION) AS %1").arg(name) : name);
        // ORDER BY SETTING makes load take the row with the lowest key when the table holds more
        // than one.
        return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
               + QStringLiteral(" FROM SETTING ORDER BY SETTING");
    }();
    return text;
}

bool SettingsRecord::load(QSqlError* error)
{
    QSqlQuery q(read_);
    if (!exec(q, selectText(), {}, error))
        return false;
    const bool hasRow = q.next();
    // record() gives the field layout, and values are copied in only when a row exists. With no
    // row, the fields hold no values and key_ is 0.
    record_ = q.record();
    for (int i = 0; hasRow && i < record_.count(); ++i)
        record_.setValue(i, q.value(i));
    key_ = hasRow ? record_.value(QStringLiteral("SETTING")).toInt() : 0;
    q.clear();
    nStation_.clear();
    // The station name is read only when a row exists and STATION is set; otherwise nStation_
    // stays empty.
    if (key_ != 0 && !value(Setting::STATION).isNull()) {
        nStation_ = scalar(read_, QStringLiteral("SELECT NAME FROM STATION WHERE STATION = ?"),
                           {value(Setting::STATION).toInt()})
                        .toString();
    }
    return true;
}

QVariant SettingsRecord::value(SettingKey field) const
{
    const QString name = field.name();
    // NStation is not a column; it returns the name that load looked up.
    if (name == QLatin1String("NStation"))
        return nStation_;
    return record_.value(name);
}

int SettingsRecord::integer(SettingKey field, int fallback) const
{
    const QVariant v = value(field);
    // A missing or NULL field gives the fallback, while a value that does not convert to a number
    // gives 0.
    return v.isNull() ? fallback : v.toInt();
}

double SettingsRecord::number(SettingKey field, double fallback) const
{
    const QVariant v = value(field);
    return v.isNull() ? fallback : v.toDouble();
}

bool SettingsRecord::post(SettingKey key, const QVariant& v, QSqlError* error)
{
    const QString field = key.name();
    const int idx = record_.indexOf(field);
    // Fails with a statement error when the field is not in the record or no row has been loaded.
    if (idx < 0 || key_ == 0) {
        if (error)
            *error = QSqlError(QStringLiteral("no such setting: ") + field, {}, QSqlError::StatementError);
        return false;
    }
    // The field name comes from the record itself, never from user input.
    Transaction tx(write_);
    if (!execOn(write_, QStringLiteral("UPDATE SETTING SET ") + record_.fieldName(idx)
                        + QStringLiteral(" = ? WHERE SETTING = ") + QString::number(key_), {v}, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.lastError();
        return false;
    }
    // The cache changes only after commit, so a failed write leaves record_ matching what the
    // database still holds.
    record_.setValue(idx, v);
    return true;
}

double SettingsRecord::BagProc() const
{
    // Reads BAG_PROC from the lowest-keyed row straight from the database on each call, not from
    // record_, with 0.0 as the fallback value.
    return scalar(read_, QStringLiteral("SELECT BAG_PROC FROM SETTING ORDER BY SETTING"), {}, 0.0).toDouble();
}
