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

// The trip list's periodicity description ("Ежедневно  по 31.12.2025",
// "По - Пн,Ср,Пт", "Рейс отменен "), as of `today`. A seasonal trip adds
// "(сезон dd.mm-dd.mm)"; `season` receives that season text, empty for a
// trip that is not seasonal.
QString InfPeriod(const TPeriodInfo& trip, const QDate& today, QString* season = nullptr);
