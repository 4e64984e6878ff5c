// Trip types of a station with their dated fees, and the trip-type names.
#include <QLineEdit>
#include <QTableView>

#include "schedule/fm_type_cruise.h"
#include "ui/common/entry_fields.h"
#include "test_station_fixture.h"

namespace {

using stations::StationTest;

class TripTypeTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every trip-type test works on station 2, Аксай, with the screen open.
        open();
        go(2);
    }

    // Fills the entry row and saves.
    bool save(const QString& code, const QDate& begin, const QString& amount = "10")
    {
        fm->EdType->setText(code);
        fm->DtTypeBegin->setDate(begin);
        for (QLineEdit* e : {fm->EdStTake, fm->EdKomission, fm->EdBaggage, fm->EdRetPrice})
            e->setText(amount);
        return fm->SaveTripType();
    }

    // Selects the row whose trimmed SHORT and DAT_BEGIN match. A null QDate matches a row without
    // a start date, as a name record has. It adds a failure when no row matches.
    void current(const QString& code, const QDate& begin)
    {
        for (int r = 0; r < fm->TripTypes()->rowCount(); ++r)
            if (fm->TripTypes()->text(r, "SHORT").trimmed() == code
                && fm->TripTypes()->value(r, "DAT_BEGIN").toDate() == begin) {
                fm->SetCurrentTripTypeRow(r);
                return;
            }
        ADD_FAILURE() << "no record " << code.toStdString();
    }

    int records(const QString& where) const
    {
        // Counts station 2's trip-type records under the extra condition given by the caller.
        return value(QStringLiteral("SELECT COUNT(*) FROM TYPE_CRUISE WHERE STATION = 2 AND ") + where).toInt();
    }

    // The tests shift this start date by whole days.
    const QDate d1{2026, 1, 10};
};

TEST_F(TripTypeTest, OneOpenRecordPerCodeAndNewOnesStartAfterTheLastClose)
{
    // With blank fees the save is refused with the missing-rates message.
    EXPECT_FALSE(save("внр", d1, ""));
    EXPECT_EQ(messages.shown, QStringList{"Отсутствует информация о процентных ставках "});

    messages.clear();
    // The lower-case "внр" is stored as ВНР, and the entry row clears after a successful save.
    ASSERT_TRUE(save("внр", d1));
    EXPECT_EQ(records("SHORT = 'ВНР' AND DAT_END IS NULL"), 1);
    EXPECT_TRUE(fm->EdType->text().isEmpty());
    EXPECT_TRUE(fm->EdStTake->text().isEmpty());
    EXPECT_EQ(fm->TripTypes()->rowCount(), 1);

    // A second open ВНР record is refused, even with a later start.
    EXPECT_FALSE(save("ВНР", d1.addDays(5)));
    EXPECT_EQ(messages.shown,
              QStringList{"Информация о процентных ставках по данному виду рейса присутствует "});

    // Closing: not on or before the start; then a new record only after the end.
    messages.clear();
    current("ВНР", d1);
    // Closing on the start date itself is refused, while twenty days later is accepted. A record
    // that is already closed cannot be closed again.
    EXPECT_FALSE(fm->CloseTripType(d1));
    EXPECT_EQ(messages.shown, QStringList{"Не верно указана дата "});
    ASSERT_TRUE(fm->CloseTripType(d1.addDays(20)));
    EXPECT_EQ(value("SELECT DAT_END FROM TYPE_CRUISE WHERE SHORT = 'ВНР'").toDate(), d1.addDays(20));
    messages.clear();
    EXPECT_FALSE(fm->CloseTripType(d1.addDays(30)));
    EXPECT_EQ(messages.shown, QStringList{"Данная информация уже закрыта "});

    messages.clear();
    // A new record may not start on the last close date. The day after is accepted, and 12.5 is
    // stored exactly.
    EXPECT_FALSE(save("ВНР", d1.addDays(20)));
    EXPECT_EQ(messages.shown, QStringList{"Текущая дата меньше последней даты закрытия "});
    ASSERT_TRUE(save("ВНР", d1.addDays(21), "12.5"));
    EXPECT_EQ(records("SHORT = 'ВНР'"), 2);
    EXPECT_DOUBLE_EQ(value("SELECT ST_TAKE FROM TYPE_CRUISE WHERE DAT_END IS NULL").toDouble(), 12.5);
}

TEST_F(TripTypeTest, AnEmptyCodeIsARecordWithoutCodeComparedAsSuch)
{
    ASSERT_TRUE(save("ВНР", d1));
    // The open ВНР record does not block the record without a code, and back.
    ASSERT_TRUE(save("", d1));
    EXPECT_EQ(records("SHORT IS NULL AND DAT_END IS NULL"), 1);
    EXPECT_FALSE(save(" ", d1.addDays(3)));
    EXPECT_EQ(messages.shown,
              QStringList{"Информация о процентных ставках по данному виду рейса присутствует "});

    // A closed coded record does not hold back the start of an uncoded one.
    messages.clear();
    current("ВНР", d1);
    // ВНР closes at +40, after the uncoded record's close at +2. The uncoded save at +3 still
    // succeeds, so the last-close rule looks only at records with the same code.
    ASSERT_TRUE(fm->CloseTripType(d1.addDays(40)));
    current("", d1);
    ASSERT_TRUE(fm->CloseTripType(d1.addDays(2)));
    ASSERT_TRUE(save("", d1.addDays(3)));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TripTypeTest, OnlyTheLatestClosedRecordReopensAndOnlyWithoutAnOpenOne)
{
    ASSERT_TRUE(save("МЖД", d1));
    current("МЖД", d1);
    // Reopening a record that is still open is refused.
    EXPECT_FALSE(fm->ReopenTripType());
    EXPECT_EQ(messages.shown, QStringList{"Данная информация не закрыта "});
    ASSERT_TRUE(fm->CloseTripType(d1.addDays(10)));
    ASSERT_TRUE(save("МЖД", d1.addDays(11)));
    current("МЖД", d1.addDays(11));
    ASSERT_TRUE(fm->CloseTripType(d1.addDays(20)));

    messages.clear();
    // Of the records closed at d1 and at +11, only +11, the latest, may be reopened.
    current("МЖД", d1);
    EXPECT_FALSE(fm->ReopenTripType());
    EXPECT_EQ(messages.shown, QStringList{"Открыть возможно только последнюю информацию "});

    ASSERT_TRUE(save("МЖД", d1.addDays(21)));
    messages.clear();
    current("МЖД", d1.addDays(11));
    // While the +21 record is open, even the latest closed record cannot be reopened.
    EXPECT_FALSE(fm->ReopenTripType());
    EXPECT_EQ(messages.shown, QStringList{"Имеется активная информация "});

    // Answers yes to the deletion confirmation. With +21 gone, +11 reopens as the only open
    // record, and its grid row shows the null end date.
    messages.answers = {true};
    current("МЖД", d1.addDays(21));
    ASSERT_TRUE(fm->DeleteTripType());
    messages.clear();
    current("МЖД", d1.addDays(11));
    ASSERT_TRUE(fm->ReopenTripType());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(records("DAT_END IS NULL"), 1);
    EXPECT_TRUE(fm->TripTypes()->value(fm->CurrentTripTypeRow(), "DAT_END").isNull());
}

TEST_F(TripTypeTest, TripTypeNamesNeverBlockTheFeeRecords)
{
    // A name given on the names screen is a record without dates or fees.
    TFmTypeCruise* names = TFmTypeCruise::ShowTripTypes(*dm, 2, fm.get());
    ASSERT_TRUE(names);
    // The names screen opens on station 2 with the station name shown and locked.
    EXPECT_EQ(names->EdStation->text(), "Аксай");
    EXPECT_FALSE(names->EdStation->isEnabled());
    names->EdFullName->setText("Пригородный");
    // A full name without a short one is refused, and so is a short name without a full one, each
    // with its own message.
    EXPECT_FALSE(names->SaveType());
    EXPECT_EQ(messages.shown, QStringList{"Отсутствует информация о кратком наименовании "});
    messages.clear();
    names->EdFullName->clear();
    names->EdShortName->setText("ПРГ");
    EXPECT_FALSE(names->SaveType());
    EXPECT_EQ(messages.shown, QStringList{"Отсутствует информация о полном наименовании "});
    messages.clear();
    // Surrounding spaces are trimmed before saving, and the entry clears afterwards.
    names->EdFullName->setText(" Пригородный ");
    ASSERT_TRUE(names->SaveType());
    EXPECT_EQ(value("SELECT NAME || '/' || SHORT FROM TYPE_CRUISE WHERE STATION = 2").toString(), "Пригородный/ПРГ");
    EXPECT_EQ(names->Types()->rowCount(), 1);
    EXPECT_TRUE(names->EdFullName->text().isEmpty());

    // The fee record of the same code goes in; the name row closes on any date.
    fm->LoadTripTypes();
    ASSERT_TRUE(save("ПРГ", d1));
    EXPECT_EQ(records("SHORT = 'ПРГ'"), 2);
    // The name row has no start date, so QDate() selects it. It closes even on a date long before
    // any start.
    current("ПРГ", QDate());
    ASSERT_TRUE(fm->CloseTripType(QDate(2000, 1, 1)));

    // Its fees are edited in its grid and the names screen's list is newest first.
    ASSERT_TRUE(names->PostType(0, "ST_TAKE", 5.0) || names->PostType(1, "ST_TAKE", 5.0));
    names->LoadTypes();
    EXPECT_GT(names->Types()->key(0), names->Types()->key(1));
    names->close();
}

TEST_F(TripTypeTest, FeeUnitsOfATripTypeToggle)
{
    ASSERT_TRUE(save("ВНР", d1));
    current("ВНР", d1);
    // The InfBg column shows the baggage fee unit: " % " by default, then "руб" after the toggle
    // sets BAGGAGE_FIX to 'T'.
    const int unit = fm->TripTypes()->columnOf("InfBg");
    EXPECT_EQ(fm->TripTypes()->index(0, unit).data().toString(), " % ");
    ASSERT_TRUE(fm->ToggleTripTypeFee(TFmStation::Fee::Baggage));
    EXPECT_EQ(value("SELECT BAGGAGE_FIX FROM TYPE_CRUISE").toString(), "T");
    EXPECT_EQ(fm->TripTypes()->index(0, unit).data().toString(), "руб");
}

} // namespace
