#include "ui/common/menu.h"

#include <map>

// The table starts empty: the program registers its screens at start-up
// (RegisterMenuScreen), one line each. Digits 2 and 4 never open anything
// (the main form handles them itself).

namespace {

std::map<int, ScreenFactory>& table()
{
    static std::map<int, ScreenFactory> screens;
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
