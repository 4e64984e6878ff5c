// What a passenger reads for each state of a trip sheet, and which trips the
// board lists.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "board/board_data.h"

namespace {

// Builds a row that is not transit and not closed, bound for Шахты and leaving at dep. Each case
// then changes only the fields it checks.
TBoardRow trip(const char* nomer, const QTime& dep)
{
    TBoardRow r;
    r.Nomer = QString::fromUtf8(nomer);
    r.TimeDep = dep;
    r.Transit = QStringLiteral("F");
    r.Closed = QStringLiteral("F");
    r.Destination = QStringLiteral("Шахты");
    return r;
}

TEST(BoardStatus, EachSheetStateReadsAsThePassengerIsTold)
{
    const QTime now(12, 0);
    struct Case {
        const char* what;
        QTime dep;
        const char* status;
        const char* closed;
        QTime fact;
        const char* bus;
        BoardState state;
        const char* text;
    };
    // The cases expect the following. A trip due at 12:00 is on time at 12:00, and one due at
    // 11:59 is delayed. A registered bus means boarding even when late. A closed sheet needs an
    // actual time to count as departed. The "РС" status outweighs a registered bus and gives
    // cancelled, and "БЛ" gives sale closed.
    const Case cases[] = {
        {"ahead, nothing done", {12, 30}, "", "F", {}, "", BoardState::OnTime, "по расписанию"},
        {"this minute is not late", {12, 0}, "", "F", {}, "", BoardState::OnTime, "по расписанию"},
        {"passed, not departed", {11, 59}, "", "F", {}, "", BoardState::Delayed, "задерживается"},
        {"bus registered", {12, 10}, "", "F", {}, "А123ВС161", BoardState::Boarding, "посадка"},
        {"bus registered and late", {11, 0}, "", "F", {}, "А123ВС161", BoardState::Boarding, "посадка"},
        {"closed with the actual time", {11, 0}, "", "T", {11, 7}, "А123ВС161", BoardState::Departed, "отправлен 11:07"},
        {"departed status", {11, 0}, "РО", "T", {11, 5}, "", BoardState::Departed, "отправлен 11:05"},
        {"closed without a time is not departed", {12, 30}, "", "T", {}, "", BoardState::OnTime, "по расписанию"},
        {"failed", {12, 30}, "РС", "F", {}, "А123ВС161", BoardState::Cancelled, "отменён"},
        {"blocked", {12, 30}, "БЛ", "F", {}, "", BoardState::SaleClosed, "продажа закрыта"},
    };
    for (const Case& c : cases) {
        TBoardRow r = trip("101", c.dep);
        r.Status = QString::fromUtf8(c.status);
        r.Closed = QString::fromUtf8(c.closed);
        r.TimeFact = c.fact;
        r.NomerBus = QString::fromUtf8(c.bus);
        EXPECT_EQ(DepartureState(r, now), c.state) << c.what;
        // The text takes the state computed for the same row and now. Departed shows TimeFact as
        // hours:minutes, for example 11:07.
        EXPECT_EQ(DepartureStatusText(r, DepartureState(r, now)), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(BoardJson, ListsTheDayFromNowWithTheLastDepartedAndTransitArrivalsApart)
{
    const QTime now(12, 0);
    QVector<TBoardRow> rows;
    // Five departed trips: only the latest three stay.
    for (int i = 0; i < 5; ++i) {
        TBoardRow r = trip(QByteArray::number(100 + i).constData(), QTime(7 + i, 0));
        r.Status = QStringLiteral("РО");
        r.TimeFact = QTime(7 + i, 2);
        rows << r;
    }
    TBoardRow late = trip("200", {11, 30});
    rows << late;
    // At 12:00 this trip is 90 minutes late and is expected to be absent. Trip 200, 30 minutes
    // late, stays as delayed.
    TBoardRow forgotten = trip("199", {10, 30});   // over an hour late: a sheet never kept
    rows << forgotten;
    // The cancellation due at 10:00 is expected to drop out, while the one due at 11:50 stays.
    TBoardRow oldCancel = trip("201", {10, 0});
    oldCancel.Status = QStringLiteral("РС");
    rows << oldCancel;
    TBoardRow freshCancel = trip("202", {11, 50});
    freshCancel.Status = QStringLiteral("РС");
    rows << freshCancel;
    TBoardRow ahead = trip("203", {13, 0});
    ahead.Platform = 2;
    ahead.Stand = 5;
    rows << ahead;
    TBoardRow endsHere = trip("204", {12, 30});
    // The "*****" trip is expected in neither departures nor arrivals, since arrivals hold only
    // trip 300.
    endsHere.InfTransit = QStringLiteral("*****");
    rows << endsHere;
    TBoardRow transit = trip("300", {14, 10});
    // The transit trip is expected twice: among departures at 14:10, and among arrivals at its
    // 14:00 arrival with "ожидается".
    transit.Transit = QStringLiteral("T");
    transit.TimeArr = QTime(14, 0);
    transit.NameRoute = QStringLiteral("Шахты - Новочеркасск");
    rows << transit;

    const QJsonObject board = QJsonDocument::fromJson(BoardJson(rows, QDate(2026, 3, 1), now, false)).object();
    QStringList trips;
    for (const QJsonValue v : board.value("departures").toArray())
        trips << v.toObject().value("trip").toString() + " " + v.toObject().value("status").toString();
    EXPECT_EQ(trips.join(", ").toStdString(),
              QStringList({"102 отправлен 09:02", "103 отправлен 10:02", "104 отправлен 11:02", "200 задерживается",
                           "202 отменён", "203 по расписанию", "300 по расписанию"})
                  .join(", ")
                  .toStdString());
    // Index 5 is trip 203, coming after 102, 103, 104, 200 and 202. Its integer platform and stand
    // come out as strings.
    const QJsonObject first = board.value("departures").toArray().at(5).toObject();
    EXPECT_EQ(first.value("platform").toString(), "2");
    EXPECT_EQ(first.value("stand").toString(), "5");
    EXPECT_EQ(first.value("destination").toString(), "Шахты");
    const QJsonArray arrivals = board.value("arrivals").toArray();
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].toObject().value("time").toString(), "14:00");
    EXPECT_EQ(arrivals[0].toObject().value("status").toString(), "ожидается");
    // The date is expected as day.month.year with two-digit day and month.
    EXPECT_EQ(board.value("date").toString(), "01.03.2026");
    EXPECT_FALSE(board.value("stale").toBool());
    EXPECT_FALSE(board.contains("notice"));

    // Stale: the same rows, with the line.
    const QJsonObject stale = QJsonDocument::fromJson(BoardJson(rows, QDate(2026, 3, 1), now, true)).object();
    EXPECT_TRUE(stale.value("stale").toBool());
    EXPECT_EQ(stale.value("notice").toString(), "данные не обновляются");
    EXPECT_EQ(stale.value("departures").toArray().size(), 7);
}

} // namespace
