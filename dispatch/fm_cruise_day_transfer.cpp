// The current schedule's doors to passenger transfer and the sheet
// information windows (F7, F9, Ctrl+F9).
#include "dispatch/fm_cruise_day.h"

#include "app/dmst.h"
#include "app/messages.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/fm_all_trans.h"
#include "dispatch/fm_trans_plant.h"

void TFmCruise_Day::ShowSheetInfo()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    const int trip = r->Cruise;
    const QString title = r->TimeDep.toString(QStringLiteral("HH:mm")) + QStringLiteral(" ") + r->Nomer.trimmed()
                          + QStringLiteral(" ") + r->NameRoute.trimmed();
    if (!OpenTripSheet(trip, ChosenDate()))
        return;
    TFmInfCruise_Work::Run(dm_, sheet_.id(), title, this);
}

void TFmCruise_Day::OpenTransfer()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    const int trip = r->Cruise;
    TFmTransPlant::Run(dm_, r->Nomer, ChosenDate(), this);
    // Both sheets' counts changed: the list again, on the same row.
    RefreshDayList();
    EditTripRow(trip, [this](TDayRow& row) { row.Trans = row.CruiseWork > 0 ? dm_.TransferCount(row.CruiseWork) : 0; });
}

void TFmCruise_Day::ShowTransfers()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    if (r->Trans == 0 || r->CruiseWork == 0) {
        Messages::Show(QStringLiteral(" Отсутствует информация "), this);
        return;
    }
    TFmAllTrans::Run(dm_, r->CruiseWork, this);
}
