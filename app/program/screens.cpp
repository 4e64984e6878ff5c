#include "app/program/screens.h"

#include "dispatch/fm_cruise_day.h"
#include "ui/common/menu.h"

void RegisterScreens()
{
    RegisterMenuScreen(0, Maximised(ScreenOf<TFmCruise_Day>()));
}
