/*
 * Lays out the frame the common dialogs share: a margin-free outer column holds a padded inner
 * column, with body() above buttonRow(), and the status bar at the bottom. Subclasses only fill
 * the body and the row. Just before it shows, the window is widened to fit the longest hint of any
 * child.
 */
#include "ui/common/dialogs_frame.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

TFmAsk::TFmAsk(const QString& name, const QString& caption, QWidget* parent)
    : TFmBase(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setCloseKeys({});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(12, 12, 12, 6);
    body_ = new QVBoxLayout;
    buttons_ = new QHBoxLayout;
    inner->addLayout(body_);
    inner->addLayout(buttons_);
    outer->addLayout(inner);
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("sbMain"));
    bar->setSizeGripEnabled(false);
    outer->addWidget(bar);
    setStatusBar(bar);
}

void TFmAsk::showEvent(QShowEvent* e)
{
    // Wide enough for the longest hint the status bar will show.
    int widest = 0;
    const QFontMetrics fm(font());
    for (const QWidget* w : findChildren<QWidget*>()) {
        const QString hint = w->statusTip().isEmpty() ? w->toolTip() : w->statusTip();
        widest = std::max(widest, fm.horizontalAdvance(hint));
    }
    // Only ever widens: a 300-pixel hint gives a width of at least 340.
    const int wanted = widest + 40;
    if (width() < wanted)
        resize(wanted, height());
    TFmBase::showEvent(e);
}
