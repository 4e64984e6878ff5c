#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <vector>

// A column of the SETTING row, by name. Only the constants of namespace
// Setting exist, so a misspelt name does not compile; opening the record
// checks that the table has every one of them.
class SettingKey {
public:
    constexpr explicit SettingKey(const char* name) : name_(name) {}
    QString name() const { return QString::fromLatin1(name_); }

private:
    const char* name_;
};

namespace Setting {
inline constexpr SettingKey KOL_CHAR{"KOL_CHAR"};
inline constexpr SettingKey STATION{"STATION"};
inline constexpr SettingKey CHECK_INF{"CHECK_INF"};
inline constexpr SettingKey DAY_ROLL{"DAY_ROLL"};
inline constexpr SettingKey DISTANCE_SEAT{"DISTANCE_SEAT"};
inline constexpr SettingKey ST_TAKE{"ST_TAKE"};
inline constexpr SettingKey KOMISSION{"KOMISSION"};
inline constexpr SettingKey BAGGAGE{"BAGGAGE"};
inline constexpr SettingKey DOP_ST_TAKE{"DOP_ST_TAKE"};
inline constexpr SettingKey ST_TAKE_M{"ST_TAKE_M"};
inline constexpr SettingKey DEL_ZERO{"DEL_ZERO"};
inline constexpr SettingKey DBF_1C{"DBF_1C"};
inline constexpr SettingKey INF_COPY{"INF_COPY"};
inline constexpr SettingKey BASE_REPORT{"BASE_REPORT"};
inline constexpr SettingKey KOD_REPORT{"KOD_REPORT"};
inline constexpr SettingKey SEND_REPORT{"SEND_REPORT"};
inline constexpr SettingKey IHOST{"IHOST"};
inline constexpr SettingKey IBASE{"IBASE"};
inline constexpr SettingKey IUSER{"IUSER"};
inline constexpr SettingKey IPASSWORD{"IPASSWORD"};
inline constexpr SettingKey M_PRINTER{"M_PRINTER"};
inline constexpr SettingKey INF_NOMER{"INF_NOMER"};
inline constexpr SettingKey FFIRST{"FFIRST"};
inline constexpr SettingKey VAL_FULL{"VAL_FULL"};
inline constexpr SettingKey VAL_SHORT{"VAL_SHORT"};
inline constexpr SettingKey VAL_KOD{"VAL_KOD"};
inline constexpr SettingKey CALC_CURS{"CALC_CURS"};
inline constexpr SettingKey INF_CURS{"INF_CURS"};
inline constexpr SettingKey Q_CURS{"Q_CURS"};
inline constexpr SettingKey CONTROL_SUM{"CONTROL_SUM"};
inline constexpr SettingKey SUM_LIMIT{"SUM_LIMIT"};
inline constexpr SettingKey YES_ST_TAKE{"YES_ST_TAKE"};
inline constexpr SettingKey YES_KOMISSION{"YES_KOMISSION"};
inline constexpr SettingKey BASE_1C{"BASE_1C"};
inline constexpr SettingKey USER_1C{"USER_1C"};
inline constexpr SettingKey PWD_1C{"PWD_1C"};
inline constexpr SettingKey S_FROM{"S_FROM"};
inline constexpr SettingKey S_USER{"S_USER"};
inline constexpr SettingKey S_PWORD{"S_PWORD"};
inline constexpr SettingKey S_SMTP{"S_SMTP"};
inline constexpr SettingKey S_PORT{"S_PORT"};
inline constexpr SettingKey S_TO{"S_TO"};
inline constexpr SettingKey S_FNAME{"S_FNAME"};
inline constexpr SettingKey BAG_PROC{"BAG_PROC"};
inline constexpr SettingKey CONTR_SEAT{"CONTR_SEAT"};
// Not stored: the name of the station STATION.
inline constexpr SettingKey NStation{"NStation"};

// The stored columns, in the order the default row's insert names them.
const std::vector<SettingKey>& InsertOrder();
// Every stored column the program reads.
const std::vector<SettingKey>& Stored();
} // namespace Setting

// The station's one SETTING row, kept open for the whole run. Screens read its
// fields through the Setting constants at the moment they need them; nothing
// copies them.
// The calculated field "NStation" is the name of the station STATION.
class SettingsRecord {
public:
    // Opens the record: inserts the default row when the table is empty, and
    // completes a null VAL_KOD to 1. `read` runs the selects, `write` the posts.
    bool open(const QSqlDatabase& read, const QSqlDatabase& write, QSqlError* error = nullptr);
    void close();
    bool isOpen() const { return open_; }

    // Re-reads the row (and NStation) from the database.
    bool refresh(QSqlError* error = nullptr);

    QVariant value(SettingKey field) const;
    QString text(SettingKey field) const { return value(field).toString(); }
    int integer(SettingKey field, int fallback = 0) const;
    double number(SettingKey field, double fallback = 0.0) const;
    // A one-letter flag: "T" is yes, anything else (null included) is no.
    bool flag(SettingKey field) const { return text(field) == QLatin1String("T"); }
    bool isNull(SettingKey field) const { return value(field).isNull(); }

    int key() const { return key_; }
    const QSqlRecord& record() const { return record_; }

    // Writes one stored field and commits at once; the record keeps the value.
    bool post(SettingKey field, const QVariant& v, QSqlError* error = nullptr);

    // BAG_PROC read afresh from the database (null reads as 0).
    double BagProc() const;

    // The columns of the default row, in the order the insert names them.
    static const QStringList& insertColumns();
    // Every column of the table, in its order: what the record holds.
    static const QStringList& columns();

private:
    bool load(QSqlError* error);

    QSqlDatabase read_;
    QSqlDatabase write_;
    QSqlRecord record_;
    QString nStation_;
    int key_ = 0;
    bool open_ = false;
};
