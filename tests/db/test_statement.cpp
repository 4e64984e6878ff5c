// Statements an operation repeats: prepared once per transaction, each run
// seeing its own values and the transaction's own writes.
#include "support/proc_support.h"

#include <memory>

namespace {

class Statement : public ProcDbTest {};

TEST_F(Statement, PreparedOncePerTransactionAndNeverSharedWhileRead)
{
    seed("INSERT INTO STATION (STATION, NAME, KOD) VALUES (5, 'Озёрск', '0610005');\n"
         "INSERT INTO STATION (STATION, NAME, KOD) VALUES (6, 'Ильинка', '0610006');");
    const QString name = QStringLiteral("SELECT NAME FROM STATION WHERE STATION = ?");
    const QString rename = QStringLiteral("UPDATE STATION SET NAME = ? WHERE STATION = ?");
    {
        Transaction tx(conn);
        const qint64 before = PreparedCount();
        for (int i = 0; i < 3; ++i) {
            TStatement upd(conn);
            ASSERT_TRUE(exec(upd, rename, {QStringLiteral("Озёрск-%1").arg(i), 5}));
            TStatement sel(conn);
            ASSERT_TRUE(exec(sel, name, {5}));
            ASSERT_TRUE(sel.next());
            EXPECT_EQ(sel.value(0).toString(), QStringLiteral("Озёрск-%1").arg(i));  // its own write, new values
        }
        EXPECT_EQ(PreparedCount() - before, 2);

        // A loop over the rows of a statement that runs the same text inside
        // gets a statement of its own: the outer rows are not lost.
        TStatement outer(conn);
        ASSERT_TRUE(exec(outer, QStringLiteral("SELECT STATION FROM STATION WHERE STATION IN (?, ?) ORDER BY 1"),
                         {5, 6}));
        QStringList seen;
        while (outer.next()) {
            TStatement inner(conn);
            ASSERT_TRUE(exec(inner, QStringLiteral("SELECT STATION FROM STATION WHERE STATION IN (?, ?) ORDER BY 1"),
                             {outer.value(0), outer.value(0)}));
            ASSERT_TRUE(inner.next());
            seen << inner.value(0).toString();
        }
        EXPECT_EQ(seen, (QStringList{"5", "6"}));

        // A failed run is prepared afresh and then runs again.
        TStatement bad(conn);
        EXPECT_FALSE(exec(bad, rename, {QString(300, QLatin1Char('x')), 5}));
        TStatement again(conn);
        const qint64 beforeAgain = PreparedCount();
        EXPECT_TRUE(exec(again, rename, {QStringLiteral("Озёрск"), 5}));
        EXPECT_EQ(PreparedCount() - beforeAgain, 1);
        ASSERT_TRUE(tx.commit());
    }
    // The next transaction prepares again (the client ties a statement to its
    // transaction), and sees what the last one committed.
    Transaction tx(conn);
    const qint64 before = PreparedCount();
    TStatement sel(conn);
    ASSERT_TRUE(exec(sel, name, {5}));
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.value(0).toString(), QStringLiteral("Озёрск"));
    EXPECT_EQ(PreparedCount() - before, 1);
}

TEST_F(Statement, KeptPastItsTransactionItIsPreparedAgain)
{
    seed("INSERT INTO STATION (STATION, NAME, KOD) VALUES (5, 'Озёрск', '0610005');");
    const QString rename = QStringLiteral("UPDATE STATION SET NAME = ? WHERE STATION = 5");
    TStatement kept(conn);
    {
        Transaction tx(conn);
        ASSERT_TRUE(exec(kept, rename, {QStringLiteral("Первое")}));
        ASSERT_TRUE(tx.commit());
    }
    for (const char* name : {"Второе", "Третье"}) {  // in the next transaction, then outside any
        std::unique_ptr<Transaction> tx = QLatin1String(name) == QLatin1String("Второе")
                                              ? std::make_unique<Transaction>(conn)
                                              : nullptr;
        const qint64 before = PreparedCount();
        EXPECT_TRUE(exec(kept, rename, {QString::fromUtf8(name)})) << name;
        EXPECT_EQ(PreparedCount() - before, 1) << name;
        if (tx)
            ASSERT_TRUE(tx->commit());
        EXPECT_EQ(scalar(conn, "SELECT NAME FROM STATION WHERE STATION = 5").toString(), QString::fromUtf8(name));
    }
}

TEST_F(Statement, OutsideATransactionEveryRunIsPreparedAndCommitted)
{
    seed("INSERT INTO STATION (STATION, NAME, KOD) VALUES (5, 'Озёрск', '0610005');");
    const qint64 before = PreparedCount();
    for (int i = 0; i < 2; ++i) {
        TStatement upd(conn);
        ASSERT_TRUE(exec(upd, QStringLiteral("UPDATE STATION SET KOD = ? WHERE STATION = 5"),
                         {QStringLiteral("061000%1").arg(i)}));
    }
    EXPECT_EQ(PreparedCount() - before, 2);
    EXPECT_EQ(scalar(conn, "SELECT KOD FROM STATION WHERE STATION = 5").toString(), QStringLiteral("0610001"));
}

}  // namespace
