// Staff operations for administrators: the new key with every reference
// following, deleting, passwords; and who may do them.
#include "test_ops_fixture.h"

#include "app/staff.h"

#include <QSqlDatabase>

namespace ops {
namespace {

// 1 is the administrator logged in here, 2 a cashier without rights; 12 is
// the staff member whose key changes, 13 another one whose rows stay.
const char* const kStaff = R"(
INSERT INTO CASHIER (CASHIER, NOMER, NAME, ADM, DISP) VALUES (1, '1', 'Админова', 'T', 'T');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, ADM) VALUES (2, '2', 'Простова', 'F');
INSERT INTO CASHIER (CASHIER, NOMER, NAME, KASSA) VALUES (12, '12', 'Иванова', 'T');
INSERT INTO CASHIER (CASHIER, NOMER, NAME) VALUES (13, '13', 'Петрова');
ALTER SEQUENCE GEN_CASHIER RESTART WITH 50;
)";

// Every table whose rows name a staff member, and a row of each for 12 and 13.
QString referencesScript()
{
    QString sql;
    // Each referencing table gets two rows keyed 1 and 2: row 1 names staff 12 and row 2 names
    // staff 13. keysOfRow reads them back by that key.
    for (int i = 0; i < Staff::kReferencingTableCount; ++i) {
        const QString t = QString::fromLatin1(Staff::kReferencingTables[i]);
        // The table's key column has the table's own name, so %1 fills both the table and its key
        // column.
        sql += QStringLiteral("INSERT INTO %1 (%1, CASHIER) VALUES (1, 12);\n").arg(t);
        sql += QStringLiteral("INSERT INTO %1 (%1, CASHIER) VALUES (2, 13);\n").arg(t);
    }
    // Pay-outs to 12 and 13, and one to carrier 12 (carriers are positive).
    // Seats reserved by 12 and by 13 as dispatchers.
    sql += QStringLiteral("INSERT INTO TICKET (TICKET, DISP) VALUES (3, 12);\n"
                          "INSERT INTO TICKET (TICKET, DISP) VALUES (4, 13);\n");
    // Staff appear in CASH_ORDER as negated destinations (-12, -13). Row 3 holds a positive 12, a
    // carrier, which must stay 12 when staff 12 changes key, as the first test expects with
    // "-51,-13,12".
    sql += QStringLiteral("INSERT INTO CASH_ORDER (CASH_ORDER, KOD_DESTINATION) VALUES (1, -12);\n"
                          "INSERT INTO CASH_ORDER (CASH_ORDER, KOD_DESTINATION) VALUES (2, -13);\n"
                          "INSERT INTO CASH_ORDER (CASH_ORDER, KOD_DESTINATION) VALUES (3, 12);\n");
    return sql;
}

// Each test starts with four staff rows, the generator restarted at 50, two rows in every
// referencing table, and the administrator (1) logged in.
class StaffOpsTest : public OpsTest {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        run(kStaff);
        run(referencesScript());
        // Tests that need someone without rights set StaffId themselves, as the rights test does
        // with 2 and 0.
        dm->StaffId = 1;
    }

    // Key of each referencing row of `row` (1: staff 12's, 2: staff 13's), by table.
    QStringList keysOfRow(int row) const
    {
        QStringList out;
        for (int i = 0; i < Staff::kReferencingTableCount; ++i) {
            const QString t = QString::fromLatin1(Staff::kReferencingTables[i]);
            // The value of the CASHIER column in row `row`, written as "TABLE=key" in table order
            // so the list compares directly with expected().
            out << t + QLatin1Char('=') + value(QStringLiteral("SELECT CASHIER FROM %1 WHERE %1 = %2").arg(t).arg(row)).toString();
        }
        return out;
    }
    // The list keysOfRow returns when every referencing table names `key`, built in the same table
    // order.
    static QStringList expected(int key)
    {
        QStringList out;
        for (int i = 0; i < Staff::kReferencingTableCount; ++i)
            out << QString::fromLatin1(Staff::kReferencingTables[i]) + QLatin1Char('=') + QString::number(key);
        return out;
    }
    QString orderDestinations() const
    {
        QStringList out;
        QSqlQuery q(dm->DbReadTrans());
        // Ordered by the order key, so the three destinations come out as rows 1, 2, 3.
        q.exec(QStringLiteral("SELECT KOD_DESTINATION FROM CASH_ORDER ORDER BY CASH_ORDER"));
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    }
};

TEST_F(StaffOpsTest, NewKeyComesFromTheGeneratorAndEveryReferenceFollows)
{
    // The generator was restarted at 50, and the key the change takes from it is 51.
    const int key = Staff::ChangeKey(*dm, 12);
    EXPECT_EQ(key, 51);
    EXPECT_EQ(messages.shown, QStringList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 12"), 0);
    EXPECT_EQ(value("SELECT NAME FROM CASHIER WHERE CASHIER = 51").toString(), "Иванова");
    EXPECT_EQ(value("SELECT KASSA FROM CASHIER WHERE CASHIER = 51").toString(), "T");
    // Staff 11 would be a fifth row; four means the old row 12 is gone and no intermediate row
    // stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER"), 4);   // no temporary row is left
    EXPECT_EQ(keysOfRow(1), expected(51));
    EXPECT_EQ(keysOfRow(2), expected(13));
    // Only the negated staff destination follows. The carrier's positive 12 is untouched.
    EXPECT_EQ(orderDestinations(), "-51,-13,12");
    EXPECT_EQ(value("SELECT LIST(DISP) FROM (SELECT DISP FROM TICKET WHERE TICKET IN (3, 4) ORDER BY TICKET)").toString(),
              "51,13");
}

TEST_F(StaffOpsTest, TheLoggedInStaffMemberKeepsTheirLoginUnderTheNewKey)
{
    // The logged-in administrator is marked at work without a cash desk, and the change still goes
    // through. Compare the refusal when a CHECKOUT is set.
    run("UPDATE CASHIER SET IN_WORK = 'T' WHERE CASHIER = 1");
    const int key = Staff::ChangeKey(*dm, 1);
    ASSERT_EQ(key, 51);
    // The session's StaffId follows the new key, and IsAdmin still holds, so the ADM flag moved
    // with the row.
    EXPECT_EQ(dm->StaffId, 51);
    EXPECT_TRUE(Staff::IsAdmin(*dm));
}

// Another workstation adds a staff member while the change runs: its insert
// takes the generator's next value first and commits afterwards. The new
// staff member keeps its row and gets none of the references.
TEST_F(StaffOpsTest, AStaffMemberAddedMeanwhileByAnotherWorkstationIsUntouched)
{
    // A second named connection to the same database file acts as the other workstation.
    QSqlDatabase other = QSqlDatabase::addDatabase("QIBASE", "staff-other-workstation");
    other.setDatabaseName(db.path());
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    {
        // The transaction stays open until after ChangeKey, so the other insert is uncommitted
        // while the change runs.
        Transaction tx(other);
        QSqlQuery ins(other);
        ASSERT_TRUE(exec(ins, "INSERT INTO CASHIER (NAME) VALUES ('Сидорова') RETURNING CASHIER"));
        ASSERT_TRUE(ins.next());
        const int theirs = ins.value(0).toInt();
        // Releases the query's result before the change runs on the other connection.
        ins.clear();
        // The other workstation took 51, so the change must get 52 from the generator rather than
        // reuse a value.
        EXPECT_EQ(theirs, 51);

        const int key = Staff::ChangeKey(*dm, 12);
        EXPECT_EQ(key, 52);
        // Committing after the change shows that the other row was neither blocked out nor
        // overwritten.
        ASSERT_TRUE(tx.commit());

        EXPECT_EQ(value(QStringLiteral("SELECT NAME FROM CASHIER WHERE CASHIER = %1").arg(theirs)).toString(), "Сидорова");
        EXPECT_EQ(value(QStringLiteral("SELECT NAME FROM CASHIER WHERE CASHIER = %1").arg(key)).toString(), "Иванова");
        for (int i = 0; i < Staff::kReferencingTableCount; ++i)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CASHIER = %2")
                                .arg(QLatin1String(Staff::kReferencingTables[i]))
                                .arg(theirs)),
                      0)
                << Staff::kReferencingTables[i];
        // No pay-out to the newcomer appeared either.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CASH_ORDER WHERE KOD_DESTINATION = -%1").arg(theirs)), 0);
        EXPECT_EQ(keysOfRow(1), expected(52));
    }
    other.close();
    // The last handle is dropped before removeDatabase, because Qt warns when a connection is
    // removed while a QSqlDatabase object still refers to it.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("staff-other-workstation");
}

// A staff member working on another workstation keeps the key the sales of
// that workstation are booked to; freed, the change goes through.
TEST_F(StaffOpsTest, NoNewKeyWhileAtWorkElsewhere)
{
    // At work with cash desk 2 set, staff 12 is refused. A message is shown and no reference
    // changes.
    run("UPDATE CASHIER SET IN_WORK = 'T', CHECKOUT = 2 WHERE CASHIER = 12");
    EXPECT_EQ(Staff::ChangeKey(*dm, 12), 0);
    EXPECT_EQ(messages.shown, QStringList{"Сотрудник на рабочем месте "});
    EXPECT_EQ(keysOfRow(1), expected(12));
    ASSERT_TRUE(Staff::FreeFromWork(*dm, 12));
    // Only a key above the restart value is required here.
    EXPECT_GT(Staff::ChangeKey(*dm, 12), 50);
}

TEST_F(StaffOpsTest, AFailingTableRollsTheWholeChangeBack)
{
    ddl("CREATE EXCEPTION E_TEST_NO 'no'");
    // Every update of Z_OTCH now raises, so the change fails partway through.
    ddl("CREATE TRIGGER TEST_Z_OTCH_BU FOR Z_OTCH ACTIVE BEFORE UPDATE AS BEGIN EXCEPTION E_TEST_NO; END");
    EXPECT_EQ(Staff::ChangeKey(*dm, 12), 0);
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при изменении кода "});
    // Even the CASHIER row, the pay-outs and the dispatcher tickets stay under 12, so all the
    // steps were undone together.
    EXPECT_EQ(value("SELECT NAME FROM CASHIER WHERE CASHIER = 12").toString(), "Иванова");
    EXPECT_EQ(keysOfRow(1), expected(12));
    EXPECT_EQ(orderDestinations(), "-12,-13,12");
    EXPECT_EQ(value("SELECT DISP FROM TICKET WHERE TICKET = 3").toInt(), 12);
}

TEST_F(StaffOpsTest, AnUnknownStaffMemberGetsNoKey)
{
    // Key 77 names no staff member, so the change fails with the general error and adds no row.
    EXPECT_EQ(Staff::ChangeKey(*dm, 77), 0);
    EXPECT_EQ(messages.shown, QStringList{" Ошибка при изменении кода "});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER"), 4);
}

// What only an administrator may do, tried by a cashier without the right
// and by a workstation where nobody is logged in: refused, saying why, and
// nothing changes.
TEST_F(StaffOpsTest, OnlyAnAdministratorChangesKeysPasswordsAndDeletes)
{
    // 2 is a cashier without ADM, and 0 means nobody is logged in. Both must be refused the same
    // way.
    for (int who : {2, 0}) {
        SCOPED_TRACE(who);
        dm->StaffId = who;
        messages.clear();
        EXPECT_FALSE(Staff::IsAdmin(*dm));
        EXPECT_EQ(Staff::ChangeKey(*dm, 12), 0);
        EXPECT_FALSE(Staff::SetPasswordHash(*dm, 12, "$argon2id$x"));
        EXPECT_EQ(Staff::Delete(*dm, 13), Staff::DeleteResult::NotAdmin);
        EXPECT_EQ(messages.shown, (QStringList{" Код сотрудника может изменять только администратор ",
                                               " Пароль сотрудника может изменять только администратор ",
                                               " Удалять сотрудников может только администратор "}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER WHERE CASHIER IN (12, 13) AND PSW IS NULL"), 2);
        EXPECT_EQ(keysOfRow(1), expected(12));
    }
    // GEN_ID with step 0 reads the generator without advancing it, so the refused change used up
    // no key.
    EXPECT_EQ(value("SELECT GEN_ID(GEN_CASHIER, 0) FROM RDB$DATABASE").toInt(), 50);
}

TEST_F(StaffOpsTest, PasswordIsStoredAsGivenHashOrClearedForTheNextLogin)
{
    ASSERT_TRUE(Staff::SetPasswordHash(*dm, 12, "$argon2id$v=19$hash"));
    EXPECT_EQ(value("SELECT PSW FROM CASHIER WHERE CASHIER = 12").toString(), "$argon2id$v=19$hash");
    // An empty string stores NULL, which leaves the password to be set at the next login.
    ASSERT_TRUE(Staff::SetPasswordHash(*dm, 12, QString()));
    EXPECT_TRUE(value("SELECT PSW FROM CASHIER WHERE CASHIER = 12").isNull());
}

TEST_F(StaffOpsTest, AStaffMemberAtWorkIsNotDeletedAndCanBeFreed)
{
    run("UPDATE CASHIER SET IN_WORK = 'T', CHECKOUT = 3 WHERE CASHIER = 13");
    EXPECT_EQ(Staff::Delete(*dm, 13), Staff::DeleteResult::AtWork);
    EXPECT_EQ(messages.shown, QStringList{"Сотрудник на рабочем месте "});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 13"), 1);

    // Freeing a staff member sets IN_WORK to 'F' and clears CHECKOUT, after which deleting goes
    // through.
    ASSERT_TRUE(Staff::FreeFromWork(*dm, 13));
    EXPECT_EQ(value("SELECT IN_WORK FROM CASHIER WHERE CASHIER = 13").toString(), "F");
    EXPECT_TRUE(value("SELECT CHECKOUT FROM CASHIER WHERE CASHIER = 13").isNull());
    EXPECT_EQ(Staff::Delete(*dm, 13), Staff::DeleteResult::Deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CASHIER WHERE CASHIER = 13"), 0);
}

TEST_F(StaffOpsTest, FiredTogglesAndNamesAreAddedAsTyped)
{
    // FIRED is unset in the seed data, so three toggles go T, F, T.
    for (const char* expectedFlag : {"T", "F", "T"}) {
        ASSERT_TRUE(Staff::ToggleFired(*dm, 12));
        EXPECT_EQ(value("SELECT FIRED FROM CASHIER WHERE CASHIER = 12").toString(), expectedFlag);
    }
    // A name of blanks only is refused with a message and gets key 0.
    EXPECT_EQ(Staff::Add(*dm, "   "), 0);
    EXPECT_EQ(messages.shown, QStringList{" Не указано имя сотрудника "});
    // The quotes and SQL text must be stored as data, only trimmed. The CASHIER table survives and
    // the key comes from the generator.
    const int key = Staff::Add(*dm, "  О'Нил ');DROP TABLE CASHIER;-- ");
    EXPECT_EQ(key, 51);
    EXPECT_EQ(value("SELECT NAME FROM CASHIER WHERE CASHIER = 51").toString(), "О'Нил ');DROP TABLE CASHIER;--");
}

} // namespace
} // namespace ops
