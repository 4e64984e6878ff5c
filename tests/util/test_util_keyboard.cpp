/*
 * Tests for KeyboardLayout. They cover reading layout names from the X rules-names bytes, choosing
 * the group for a wanted language, refusing to switch off X11 or on an unreachable display, and,
 * given a private Xvfb server, actually locking a group.
 */
#include "util/keyboard.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace KeyboardLayout;

namespace {

// N counts the terminating NUL of the literal, so N-1 drops only that one byte. A QByteArray built
// from a plain char pointer would stop at the first inner NUL.
template <qsizetype N>
QByteArray rules(const char (&raw)[N])
{
    return QByteArray(raw, N - 1); // keeps the inner NULs
}

} // namespace

// The third NUL-separated field holds the layouts. They are split at commas and trimmed, variants
// in parentheses and ":n" suffixes are dropped, and names are lower-cased. A missing or empty
// field gives an empty list.
TEST(UtilKeyboard, LayoutsFromRulesNames)
{
    const struct {
        QByteArray names;
        QStringList layouts;
    } cases[] = {
        {rules("evdev\0pc105\0us,ru\0,\0grp:alt_shift_toggle\0"), {"us", "ru"}},
        {rules("evdev\0pc105\0ru\0\0\0"), {"ru"}},
        {rules("evdev\0pc105\0us,ua(winkeys),RU(phonetic)\0\0\0"), {"us", "ua", "ru"}},
        {rules("base\0pc104\0de, ru:2\0"), {"de", "ru"}},
        {rules("evdev\0pc105\0\0\0\0"), {}},
        {rules("evdev\0pc105"), {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutsFromRulesNames(c.names), c.layouts) << c.names.toStdString();
}

// The result is the index of the matching layout among the first four groups, or -1 when there is
// none. With "gb,us" and English the answer is 1, because "us" wins over "gb".
TEST(UtilKeyboard, GroupFor)
{
    const struct {
        QStringList layouts;
        QStringList wanted;
        int group;
    } cases[] = {
        {{"us", "ru"}, kRussian, 1},
        {{"us", "ru"}, kEnglish, 0},
        {{"ua", "gb", "ru"}, kEnglish, 1},
        {{"gb", "us"}, kEnglish, 1}, // "us" is preferred
        {{"us", "ua"}, kRussian, -1},
        {{"us", "de", "fr", "ua", "ru"}, kRussian, -1}, // beyond the four X groups
        {{}, kEnglish, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupFor(c.layouts, c.wanted), c.group) << c.layouts.join(',').toStdString();
}

TEST(UtilKeyboard, DoesNothingOffX11)
{
    // The test must run on a non-xcb platform, such as offscreen, where both switches report
    // failure.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(SwitchToRussianLayout());
    EXPECT_FALSE(SwitchToEnglishLayout());
}

TEST(UtilKeyboard, NoDisplayIsNoSwitch)
{
    // No server is expected on display :4093, so a switch there fails and the locked group reads
    // -1.
    EXPECT_FALSE(SwitchOnDisplay(":4093", kRussian));
    EXPECT_EQ(LockedGroup(":4093"), -1);
}

// A private X server, for the one path that needs a real one.
TEST(UtilKeyboard, LocksTheConfiguredGroupOnX11)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString setxkbmap = QStandardPaths::findExecutable("setxkbmap");
    // The test depends on external tools and is skipped rather than failed when they are absent.
    if (xvfb.isEmpty() || setxkbmap.isEmpty())
        GTEST_SKIP() << "Xvfb or setxkbmap is not installed";

    QProcess server;
    // -noreset: the keymap would otherwise go back to the default whenever the
    // last client (each call below is one) disconnects.
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x200x24"});
    ASSERT_TRUE(server.waitForStarted());
    // The server writes its display number once it accepts connections.
    QByteArray number;
    // The output is read until the newline arrives; each wait gives up after 30 seconds, and then
    // the assertion below reports stderr.
    while (!number.contains('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << server.readAllStandardError().toStdString();
    // The display name is the number the server printed, prefixed with ':'.
    const QByteArray display = ':' + number.trimmed();

    // Returns true only when setxkbmap finished with exit code 0 on the private display.
    auto configure = [&](const QString& layouts) {
        QProcess p;
        p.start(setxkbmap, {"-display", QString::fromLatin1(display), "-layout", layouts});
        return p.waitForFinished() && p.exitCode() == 0;
    };

    ASSERT_TRUE(configure("us,ru"));
    EXPECT_TRUE(SwitchOnDisplay(display, kRussian));
    EXPECT_EQ(LockedGroup(display), 1);
    EXPECT_TRUE(SwitchOnDisplay(display, kEnglish));
    EXPECT_EQ(LockedGroup(display), 0);

    // With only "us" configured there is no Russian group, so the switch fails and group 0 stays
    // locked.
    ASSERT_TRUE(configure("us"));
    EXPECT_FALSE(SwitchOnDisplay(display, kRussian));
    EXPECT_EQ(LockedGroup(display), 0);

    // The server is stopped only on this path; an assertion that fails earlier leaves the QProcess
    // destructor to end it.
    server.terminate();
    server.waitForFinished();
}
