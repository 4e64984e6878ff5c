#include "app/settings.h"

#include "db/sql.h"

#include <QSqlField>
#include <QSqlDriver>
#include <QSqlQuery>

namespace Setting {

const std::vector<SettingKey>& InsertOrder()
{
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
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> all = InsertOrder();
        all.push_back(BAG_PROC);
        return all;
    }();
    return keys;
}

} // namespace Setting

const QStringList& SettingsRecord::insertColumns()
{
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
    open_ = false;
    if (!load(error))
        return false;

    if (key_ == 0) {
        // No row yet: the default record. The key is the database's to assign.
        const QStringList& cols = insertColumns();
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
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
        if (!load(error))
            return false;
    } else if (value(Setting::VAL_KOD).isNull()) {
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

bool SettingsRecord::load(QSqlError* error)
{
    QSqlQuery q(read_);
    if (!exec(q, QStringLiteral("SELECT * FROM SETTING ORDER BY SETTING"), {}, error))
        return false;
    // The columns from the catalogue in one look-up (the driver's record of
    // a result asks it once per NUMERIC column), the values of the first row
    // by position: SELECT * gives the columns in the catalogue's order.
    const bool hasRow = q.next();
    record_ = read_.driver()->record(QStringLiteral("SETTING"));
    if (record_.isEmpty())
        record_ = q.record();
    for (int i = 0; hasRow && i < record_.count(); ++i)
        record_.setValue(i, q.value(i));
    for (const SettingKey& k : Setting::Stored()) {
        if (record_.indexOf(k.name()) < 0) {
            if (error)
                *error = QSqlError(QStringLiteral("table SETTING has no column ") + k.name(), {},
                                   QSqlError::StatementError);
            return false;
        }
    }
    key_ = hasRow ? record_.value(QStringLiteral("SETTING")).toInt() : 0;
    q.clear();
    nStation_.clear();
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
    if (name == QLatin1String("NStation"))
        return nStation_;
    return record_.value(name);
}

int SettingsRecord::integer(SettingKey field, int fallback) const
{
    const QVariant v = value(field);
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
    record_.setValue(idx, v);
    return true;
}

double SettingsRecord::BagProc() const
{
    return scalar(read_, QStringLiteral("SELECT BAG_PROC FROM SETTING ORDER BY SETTING"), {}, 0.0).toDouble();
}
