/*
 * Locks the X keyboard group of a configured layout, calling Xlib through pointers resolved once
 * at run time. SwitchOnDisplay and LockedGroup each open their own Connection. SwitchOnDisplay
 * reads the root window's _XKB_RULES_NAMES through it, LayoutsFromRulesNames turns that into
 * layout names in group order, GroupFor picks the group and XkbLockGroup locks it; LockedGroup
 * reads the locked group back with XkbGetState. The two language entry points act only on the xcb
 * platform and pass an empty display name, meaning $DISPLAY.
 */
#include "util/keyboard.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <dlfcn.h>

namespace {

// Xlib is loaded when first needed, so that the program neither links it nor
// needs it off X11. Only the few calls below are used; their types are those
// of <X11/Xlib.h> and <X11/XKBlib.h>.
struct Display;
using Atom = unsigned long;
using Window = unsigned long;
constexpr unsigned kXkbUseCoreKbd = 0x0100;
constexpr int kSuccess = 0;
constexpr int kTrue = 1;

// Must match XkbStateRec field for field, since XkbGetState fills it in place; only locked_group
// is read here.
struct XkbState {
    unsigned char group;
    unsigned char locked_group;
    unsigned short base_group;
    unsigned short latched_group;
    unsigned char mods;
    unsigned char base_mods;
    unsigned char latched_mods;
    unsigned char locked_mods;
    unsigned char compat_state;
    unsigned char grab_mods;
    unsigned char compat_grab_mods;
    unsigned char lookup_mods;
    unsigned char compat_lookup_mods;
    unsigned short ptr_buttons;
};

// loaded is true only when every pointer resolved; Connection opens no display otherwise, so code
// holding a display may call any of them.
struct Xlib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, int) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*lockGroup)(Display*, unsigned, unsigned) = nullptr;
    int (*getState)(Display*, unsigned, XkbState*) = nullptr;
    bool loaded = false;
};

template <typename F>
void bind(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
}

// Resolved once by a function-local static; when libX11.so.6 cannot be opened or a symbol is
// missing, loaded stays false for every later call.
const Xlib& xlib()
{
    static const Xlib x = [] {
        Xlib x;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return x;
        bind(lib, "XOpenDisplay", x.openDisplay);
        bind(lib, "XCloseDisplay", x.closeDisplay);
        bind(lib, "XDefaultRootWindow", x.defaultRootWindow);
        bind(lib, "XInternAtom", x.internAtom);
        bind(lib, "XGetWindowProperty", x.getWindowProperty);
        bind(lib, "XFree", x.free);
        bind(lib, "XkbLockGroup", x.lockGroup);
        bind(lib, "XkbGetState", x.getState);
        x.loaded = x.openDisplay && x.closeDisplay && x.defaultRootWindow && x.internAtom && x.getWindowProperty &&
                   x.free && x.lockGroup && x.getState;
        return x; // the library stays loaded for the life of the process
    }();
    return x;
}

// One connection for one call.
class Connection {
public:
    // An empty name passes nullptr, so XOpenDisplay uses $DISPLAY; dpy_ stays null when Xlib is
    // missing or the display cannot be opened, which callers test through get().
    explicit Connection(const QByteArray& display)
    {
        if (xlib().loaded)
            dpy_ = xlib().openDisplay(display.isEmpty() ? nullptr : display.constData());
    }
    ~Connection()
    {
        if (dpy_)
            xlib().closeDisplay(dpy_); // flushes and waits for what was sent
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return dpy_; }

    // Needs an open display. With only-if-exists set, XInternAtom returns 0 when the atom was
    // never created, so there is no property to read. Up to 1024 32-bit units (4096 bytes) are
    // asked for; only 8-bit data is taken, items being its byte count, and any returned data is
    // freed either way.
    QByteArray rulesNames() const
    {
        const Xlib& x = xlib();
        const Atom property = x.internAtom(dpy_, "_XKB_RULES_NAMES", kTrue);
        if (property == 0)
            return {};
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int rc = x.getWindowProperty(dpy_, x.defaultRootWindow(dpy_), property, 0, 1024, 0,
                                           /*AnyPropertyType*/ 0, &type, &format, &items, &after, &data);
        QByteArray names;
        if (rc == kSuccess && data && format == 8)
            names = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
        if (data)
            x.free(data);
        return names;
    }

private:
    Display* dpy_ = nullptr;
};

constexpr int kMaxGroups = 4;

bool switchTo(const QStringList& wanted)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return KeyboardLayout::SwitchOnDisplay({}, wanted);
}

} // namespace

namespace KeyboardLayout {

// The third NUL-separated field holds the layouts; each comma item loses a parenthesized variant
// and a ":n" suffix, so "us,ru(phonetic):2" gives {"us", "ru"}. Empty items in the middle stay so
// that a list index equals the group: ",ru" gives {"", "ru"}, ru in group 1.
QStringList LayoutsFromRulesNames(const QByteArray& rulesNames)
{
    const QList<QByteArray> fields = rulesNames.split('\0');
    if (fields.size() < 3)
        return {};
    static const QRegularExpression kDecoration(QStringLiteral("\\(.*\\)|:\\d+"));
    QStringList layouts;
    for (const QByteArray& item : fields.at(2).split(',')) {
        QString name = QString::fromLatin1(item).remove(kDecoration).trimmed().toLower();
        layouts.append(name); // an empty entry still holds its group
    }
    while (!layouts.isEmpty() && layouts.constLast().isEmpty())
        layouts.removeLast();
    return layouts;
}

// Preference follows the order of wanted, not of layouts: layouts {"ru", "gb", "us"} with wanted
// {"us", "gb"} give 2. A layout past the fourth group counts as absent.
int GroupFor(const QStringList& layouts, const QStringList& wanted)
{
    for (const QString& name : wanted) {
        const qsizetype group = layouts.indexOf(name);
        if (group >= 0 && group < kMaxGroups)
            return static_cast<int>(group);
    }
    return -1;
}

bool SwitchOnDisplay(const QByteArray& display, const QStringList& wanted)
{
    Connection x(display);
    if (!x.get())
        return false;
    const int group = GroupFor(LayoutsFromRulesNames(x.rulesNames()), wanted);
    if (group < 0)
        return false;
    // Returns Xlib's Bool for the request; it reaches the server when the Connection's destructor
    // closes the display.
    return xlib().lockGroup(x.get(), kXkbUseCoreKbd, static_cast<unsigned>(group)) != 0;
}

int LockedGroup(const QByteArray& display)
{
    Connection x(display);
    if (!x.get())
        return -1;
    XkbState state{};
    if (xlib().getState(x.get(), kXkbUseCoreKbd, &state) != kSuccess)
        return -1;
    return state.locked_group;
}

} // namespace KeyboardLayout

bool SwitchToRussianLayout()
{
    return switchTo(KeyboardLayout::kRussian);
}

bool SwitchToEnglishLayout()
{
    return switchTo(KeyboardLayout::kEnglish);
}
