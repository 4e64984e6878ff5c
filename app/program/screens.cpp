#include "app/program/screens.h"

#include "dispatch/fm_cruise_cashier.h"
#include "dispatch/fm_cruise_day.h"
#include "dispatch/fm_cruise_day_rem.h"
#include "dispatch/fm_disp_magazin.h"
#include "dispatch/fm_from_st.h"
#include "dispatch/fm_failure.h"
#include "dispatch/fm_prn_diary.h"
#include "dispatch/fm_ret_station_ip.h"
#include "office/fm_carrier.h"
#include "office/fm_cashier.h"
#include "office/fm_chack_out.h"
#include "office/fm_proxy.h"
#include "schedule/fm_cruise.h"
#include "schedule/fm_station.h"
#include "schedule/fm_station_rep.h"
#include "tickets/fm_bron_seat.h"
#include "ui/common/menu.h"
#include "ui/common/pickers.h"

void RegisterScreens()
{
    RegisterMenuScreen(0, Maximised(ScreenOf<TFmCruise_Day>()));
    RegisterMenuScreen(1, Maximised(ScreenOf<TFmDispMagazin>()));
    RegisterMenuScreen(3, Maximised(ScreenOf<TFmCruise_Cashier>()));
    RegisterMenuScreen(5, Maximised(ScreenOf<TFmBron_Seat>()));
    RegisterMenuScreen(6, Maximised(ScreenOf<TFmPrn_Diary>()));
    RegisterMenuScreen(7, Maximised(ScreenOf<TFmFailure>()));
    RegisterMenuScreen(8, Maximised(ScreenOf<TFmFromSt>()));
    RegisterMenuScreen(9, Maximised(ScreenOf<TFmCruiseDayRem>()));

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
    // A station with a database address: its code (KOD), name and address.
    InstallPicker(TBook::RemoteStation, [](TDmSt& dm, QWidget* parent, const QString&) {
        const TFmRetStation_IP::TPicked picked = TFmRetStation_IP::PickRemoteStation(dm, parent);
        return TPick{picked.code, picked.name, picked.address};
    });
    // A station of the network: its reports code, name and database path.
    InstallPicker(TBook::ReportStation, [](TDmSt& dm, QWidget* parent, const QString&) {
        const TFmStation_Rep::TPicked picked = TFmStation_Rep::PickReportStation(dm, parent);
        return TPick{picked.code, picked.name, picked.path};
    });
    // The carriers: the hint is the search text to start with; the pick's
    // detail is the carrier's reports code (by key) or its key (by code).
    InstallPicker(TBook::Carrier, [](TDmSt& dm, QWidget* parent, const QString& hint) {
        return TFmCarrier::PickCarrier(dm, parent, true, hint);
    });
    InstallPicker(TBook::CarrierCode, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmCarrier::PickCarrierCode(dm, parent);
    });
    // A carrier's proxies: the hint is ProxyHint(carrier code, route code, date).
    InstallPicker(TBook::Proxy, [](TDmSt& dm, QWidget* parent, const QString& hint) {
        int carrier = 0, route = 0;
        QDate date;
        if (!ParseProxyHint(hint, &carrier, &route, &date))
            return TPick{};
        return TFmProxy::PickProxy(dm, carrier, route, date, parent);
    });
    InstallPicker(TBook::Staff, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmCashier::PickStaff(dm, parent, true);
    });
    InstallPicker(TBook::CashDesk, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmChackOut::PickCashDesk(dm, parent);
    });
}
