#include "app/program/screens.h"

#include "dispatch/fm_cruise_day.h"
#include "dispatch/fm_disp_magazin.h"
#include "office/fm_cashier.h"
#include "office/fm_chack_out.h"
#include "schedule/fm_cruise.h"
#include "schedule/fm_station.h"
#include "schedule/fm_station_rep.h"
#include "ui/common/menu.h"
#include "ui/common/pickers.h"

void RegisterScreens()
{
    RegisterMenuScreen(0, Maximised(ScreenOf<TFmCruise_Day>()));
    RegisterMenuScreen(1, Maximised(ScreenOf<TFmDispMagazin>()));

    InstallPicker(TBook::TripSheet, [](TDmSt& dm, QWidget* parent, const QString&) {
        const TFmCruise_Day::TPicked picked = TFmCruise_Day::PickTripSheet(dm, parent);
        return TPick{picked.sheet, picked.description};
    });
    // The trip schedule: the one trip picker. A trip key as the hint shows
    // only that trip (the schedule of one trip, as the carriers' and sales
    // screens open it).
    InstallPicker(TBook::Trip, [](TDmSt& dm, QWidget* parent, const QString& hint) {
        const TFmCruise::TPicked picked = TFmCruise::PickTrip(dm, parent, hint.trimmed().toInt());
        return TPick{picked.trip, picked.nomer};
    });
    // The station reference book; the hint is the search text to start with.
    InstallPicker(TBook::Station, [](TDmSt& dm, QWidget* parent, const QString& hint) {
        const TFmStation::TPicked picked = TFmStation::PickStation(dm, hint, parent);
        return TPick{picked.station, picked.name};
    });
    // A station of the network: its reports code, name and database path.
    InstallPicker(TBook::ReportStation, [](TDmSt& dm, QWidget* parent, const QString&) {
        const TFmStation_Rep::TPicked picked = TFmStation_Rep::PickReportStation(dm, parent);
        return TPick{picked.code, picked.name, picked.path};
    });
    InstallPicker(TBook::Staff, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmCashier::PickStaff(dm, parent, true);
    });
    InstallPicker(TBook::CashDesk, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmChackOut::PickCashDesk(dm, parent);
    });
}
