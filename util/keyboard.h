#pragma once

#include <QByteArray>
#include <QStringList>

// Keyboard layout switching for input fields: fields that take Cyrillic text
// switch to Russian on entry, file-path fields to English.
//
// Only an X11 session can be switched, and only to a layout the user has
// configured (the X keyboard groups); the group is locked as the layout
// indicator's own switch would. Elsewhere (Wayland, the off-screen platform)
// and when no such layout is configured nothing happens. Both return whether
// the layout was switched; a false is never an error worth showing.
bool SwitchToRussianLayout();
bool SwitchToEnglishLayout();

namespace KeyboardLayout {

// Layout names taken for each language, in order of preference.
inline const QStringList kRussian = {QStringLiteral("ru")};
inline const QStringList kEnglish = {QStringLiteral("us"), QStringLiteral("gb")};

// The configured layouts, in group order, from the root window property
// _XKB_RULES_NAMES (rules, model, layouts, variants and options, each ended by
// a NUL): "evdev\0pc105\0us,ru\0,\0grp:alt_shift_toggle\0" -> {"us", "ru"}.
// Variants in parentheses and ":n" group suffixes are dropped; names are lower case.
QStringList LayoutsFromRulesNames(const QByteArray& rulesNames);

// The group of the first configured layout of `wanted`; -1 when none of them
// is among the first four layouts (X has no more groups).
int GroupFor(const QStringList& layouts, const QStringList& wanted);

// Locks the keyboard group of the first configured layout of `wanted` on the X
// display `display` ("" for $DISPLAY). False when the display, Xlib or the
// layout is missing.
bool SwitchOnDisplay(const QByteArray& display, const QStringList& wanted);

// The locked keyboard group on `display`; -1 when it cannot be read.
int LockedGroup(const QByteArray& display);

} // namespace KeyboardLayout
