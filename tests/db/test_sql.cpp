// What the user reads of a database error.
#include "db/sql.h"

#include <gtest/gtest.h>

// errorText prefers the database text. From an "exception 1 - name - message - ..." text it shows
// only the message part. Other database text is shown whole. Empty database text falls back to the
// driver text.
TEST(SqlErrorText, ShowsTheExceptionsOwnMessage)
{
    const struct {
        const char* database;
        const char* driver;
        const char* shown;
    } cases[] = {
        {"exception 1 - E_X - Место 5 в ведомости 7 уже занято - <Missing arg #1 - possibly status vector overflow>",
         "Unable to execute query", "Место 5 в ведомости 7 уже занято"},
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"", "Unable to execute query",
         "violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\""},
        {"", "Unable to open database", "Unable to open database"},
    };
    for (const auto& c : cases) {
        // QSqlError takes the driver text first, then the database text.
        const QSqlError e(QString::fromUtf8(c.driver), QString::fromUtf8(c.database), QSqlError::StatementError);
        EXPECT_EQ(errorText(e), QString::fromUtf8(c.shown)) << c.database;
    }
}
