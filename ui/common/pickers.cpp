#include "ui/common/pickers.h"

#include <QHash>

namespace {

QHash<int, TPicker>& Pickers()
{
    static QHash<int, TPicker> pickers;
    return pickers;
}

}  // namespace

TPicker InstallPicker(TBook book, TPicker picker)
{
    TPicker old = Pickers().value(int(book));
    if (picker)
        Pickers().insert(int(book), std::move(picker));
    else
        Pickers().remove(int(book));
    return old;
}

bool HasPicker(TBook book)
{
    return Pickers().contains(int(book));
}

TPick Pick(TBook book, TDmSt& dm, QWidget* parent, const QString& hint)
{
    const TPicker picker = Pickers().value(int(book));
    return picker ? picker(dm, parent, hint) : TPick{};
}
