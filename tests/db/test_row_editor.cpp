// Saving an edited row: only the changed columns, never over another
// workstation's change of the same column.
#include "db/row_editor.h"
#include "support/proc_support.h"

namespace {

// Fixture with a second connection, `other`, to the same database file. A change committed through
// it lands between the editor's read and its save, the way another workstation's change would.
class RowEditor : public ProcDbTest {
protected:
    void SetUp() override
    {
        ProcDbTest::SetUp();
        seed("INSERT INTO STATION (STATION, NAME, KOD) VALUES (5, 'Озёрск', '0610005');");
        // The connection name is the base fixture's `name` plus "-other", so it cannot clash with
        // `conn`. TearDown removes it under this same name.
        other = QSqlDatabase::addDatabase("QIBASE", name + "-other");
        other.setDatabaseName(db.path());
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    }
    void TearDown() override
    {
        // Close, drop the handle, then remove, in that order. Qt's removeDatabase warns while a
        // QSqlDatabase still refers to the connection. The base TearDown runs only after this
        // connection is gone.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(name + "-other");
        ProcDbTest::TearDown();
    }
    // Another workstation's committed change.
    void elsewhere(const QString& sql)
    {
        // Committed before returning, so `conn` sees the change when the editor saves.
        Transaction tx(other);
        ASSERT_TRUE(execOn(other, sql));
        ASSERT_TRUE(tx.commit());
    }
    QSqlDatabase other;
};

TEST_F(RowEditor, WritesOnlyItsChangesAndRefusesToOverwriteAnother)
{
    const struct {
        const char* what;
        const char* meanwhile;     // another workstation's change after the read, or nullptr
        const char* newName;       // this workstation's edit of NAME, or nullptr
        TRowEditor::Save result;
        const char* name;          // stored afterwards
        const char* code;
    } cases[] = {
        {"nothing edited", nullptr, nullptr, TRowEditor::Save::Unchanged, "Озёрск", "0610005"},
        {"edited alone", nullptr, "Озёры", TRowEditor::Save::Done, "Озёры", "0610005"},
        {"another column changed meanwhile", "UPDATE STATION SET KOD = '0610099' WHERE STATION = 5", "Озёры",
         TRowEditor::Save::Done, "Озёры", "0610099"},
        {"same column changed meanwhile", "UPDATE STATION SET NAME = 'Озерный' WHERE STATION = 5", "Озёры",
         TRowEditor::Save::Conflict, "Озерный", "0610005"},
        {"row removed meanwhile", "DELETE FROM STATION WHERE STATION = 5", "Озёры", TRowEditor::Save::Conflict,
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores station 5 to its seeded values first. Earlier cases rename it, change
        // KOD or delete it, and UPDATE OR INSERT ... MATCHING recreates the row if it is gone.
        ASSERT_TRUE(execOn(conn, "UPDATE OR INSERT INTO STATION (STATION, NAME, KOD) VALUES (5, 'Озёрск', '0610005') "
                                 "MATCHING (STATION)"));
        TRowEditor editor("STATION", "STATION", {"NAME", "KOD"});
        ASSERT_TRUE(editor.read(conn, 5));
        // The change lands after read() and before save(), so the editor's read value for that
        // column is stale.
        if (c.meanwhile)
            elsewhere(QString::fromUtf8(c.meanwhile));
        if (c.newName)
            editor.set("NAME", QString::fromUtf8(c.newName));
        QSqlError err;
        // Example: in "same column changed meanwhile" the editor read Озёрск and wants Озёры, but
        // the stored name is now Озерный. The result is Conflict and Озерный stays. In "another
        // column changed meanwhile" both edits survive (Озёры, 0610099), so the save wrote NAME
        // alone.
        EXPECT_EQ(editor.save(conn, &err), c.result) << errorText(err).toStdString();
        const QSqlRecord stored = row("SELECT NAME, KOD FROM STATION WHERE STATION = 5");
        // When the row was deleted meanwhile, the SELECT returns no record, so there is nothing to
        // compare.
        if (!c.name) {
            EXPECT_TRUE(stored.isEmpty());
            continue;
        }
        EXPECT_EQ(stored.value(0).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(stored.value(1).toString(), QString::fromUtf8(c.code));
        if (c.result == TRowEditor::Save::Done)
            EXPECT_FALSE(editor.isDirty()) << "what was saved is what was read now";
    }
}

}  // namespace
