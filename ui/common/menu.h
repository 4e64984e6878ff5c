#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class TDmSt;
class QWidget;

// The screens of the main menu: one factory per digit, looked up when the
// digit is typed. The main form runs what a factory makes modally and frees it.
using ScreenFactory = std::function<std::unique_ptr<QDialog>(TDmSt&, QWidget*)>;

// The factory of `digit`; empty when the digit opens nothing (yet).
ScreenFactory MenuScreen(int digit);

// Puts `factory` in for `digit` (an empty one takes the digit out) and hands
// back what was there, so that a test can put it back.
ScreenFactory RegisterMenuScreen(int digit, ScreenFactory factory);

// A factory for a screen class built as Fm(TDmSt&, QWidget* parent).
template <class Fm>
ScreenFactory ScreenOf()
{
    return [](TDmSt& dm, QWidget* parent) -> std::unique_ptr<QDialog> { return std::make_unique<Fm>(dm, parent); };
}

// The screen `factory` makes, shown maximised.
ScreenFactory Maximised(ScreenFactory factory);
