#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// What the periodicity description of a trip is built from: the columns of
// a row of INF_CRUISE.
struct TPeriodInfo {
    QVariant vidPeriod;      // null: the trip is cancelled
    QString period;          // week-day numbers (codes 2, 3) or "#"-joined dates (code 10)
    QDate inDat;
    QDate outDat;
    QDate curDat;
    QString annually;        // "T": seasonal
    int inM = 0, inD = 0, outM = 0, outD = 0;
};

// The names of the periodicity codes in code order (0 to 14), as the
// period selector offers them.
const QStringList& PeriodNames();

// Where a periodicity description is shown; the screens word it a little
// differently.
enum class TPeriodStyle {
    Editor,      // the schedule editor: full dates, season text, code 10 cut to 50
    TripList,    // the trip list: dates dd.mm.yy, no season, code 5 without dates
    SearchList,  // the destination search: full dates, no season, code 10 cut to 50
};

// The periodicity description of a trip ("Ежедневно  по 31.12.2025",
// "По - Пн,Ср,Пт", "Рейс отменен "), as of `today`. In the editor a seasonal
// trip adds "(сезон dd.mm-dd.mm)"; `season` receives that season text, empty
// for a trip that is not seasonal. Codes 8 and 9 take the editor's labels in
// every style.
QString InfPeriod(const TPeriodInfo& trip, const QDate& today, QString* season = nullptr,
                  TPeriodStyle style = TPeriodStyle::Editor);
