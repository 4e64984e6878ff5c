#include "ui/common/menu.h"

#include "dispatch/fm_cruise_day.h"


#include <map>

// Screens of the menu go into the table below, one line each:
//   {0, ScreenOf<TFmCruise_Day>()},
//   {9, Maximised(ScreenOf<TFmCruiseDayRem>())},
// Digits 2 and 4 never open anything (the main form handles them itself).

namespace {

std::map<int, ScreenFactory>& table()
{
    static std::map<int, ScreenFactory> screens = {
        {0, Maximised(ScreenOf<TFmCruise_Day>())},
    };
    return screens;
}

} // namespace

ScreenFactory MenuScreen(int digit)
{
    const auto it = table().find(digit);
    return it == table().end() ? ScreenFactory{} : it->second;
}

ScreenFactory RegisterMenuScreen(int digit, ScreenFactory factory)
{
    ScreenFactory previous = MenuScreen(digit);
    if (factory)
        table()[digit] = std::move(factory);
    else
        table().erase(digit);
    return previous;
}

ScreenFactory Maximised(ScreenFactory factory)
{
    return [factory = std::move(factory)](TDmSt& dm, QWidget* parent) {
        std::unique_ptr<QDialog> screen = factory(dm, parent);
        if (screen)
            screen->setWindowState(screen->windowState() | Qt::WindowMaximized);
        return screen;
    };
}
