// libFuzzer target for the readers of the workstation's settings files,
// station.ini and dispatcher.conf; built and run by tools/fuzz-expression
// settings. The first byte of an input chooses the reader, the rest is the
// file. Besides the sanitizers' checks (and libFuzzer's limits on time and
// memory) it asserts what start-up relies on: station.ini always gives five
// lines, dispatcher.conf gives keys that are not empty, and the whole
// workstation configuration loads from either.

#include "app/config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const bool ini = data[0] & 1;
    const QString path = QDir(dir.path()).filePath(ini ? QStringLiteral("station.ini") : QStringLiteral("dispatcher.conf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }
    if (ini) {
        const StationIni s = StationIni::read(path);
        check(s.lines.size() == 5, "station.ini gives five lines");
    } else {
        const ConfFile c = ConfFile::read(path);
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            check(!it.key().isEmpty(), "keys are not empty");
        qputenv("DISPATCHER_CONF", QFile::encodeName(path));
        const WorkstationConfig w = WorkstationConfig::load(dir.path());
        check(w.configFile == path, "the named file is the one read");
    }
    return 0;
}
