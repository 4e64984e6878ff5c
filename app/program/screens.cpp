#include "app/program/screens.h"

#include "dispatch/fm_cruise_day.h"
#include "office/fm_cashier.h"
#include "office/fm_chack_out.h"
#include "ui/common/menu.h"
#include "ui/common/pickers.h"

void RegisterScreens()
{
    RegisterMenuScreen(0, Maximised(ScreenOf<TFmCruise_Day>()));

    InstallPicker(TBook::TripSheet, [](TDmSt& dm, QWidget* parent, const QString&) {
        const TFmCruise_Day::TPicked picked = TFmCruise_Day::PickTripSheet(dm, parent);
        return TPick{picked.sheet, picked.description};
    });
    InstallPicker(TBook::Staff, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmCashier::PickStaff(dm, parent, true);
    });
    InstallPicker(TBook::CashDesk, [](TDmSt& dm, QWidget* parent, const QString&) {
        return TFmChackOut::PickCashDesk(dm, parent);
    });
}
