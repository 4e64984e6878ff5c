#pragma once

#include <QString>

#include "ui/common/form_base.h"

class QHBoxLayout;
class QStatusBar;
class QVBoxLayout;

// The frame the common dialogs share: a caption, a body, a row of buttons
// under it and the status bar `sbMain` at the bottom. No close key: Enter
// confirms and Esc cancels.
class TFmAsk : public TFmBase {
    Q_OBJECT

public:
    TFmAsk(const QString& name, const QString& caption, QWidget* parent);

protected:
    void showEvent(QShowEvent* e) override;

    QVBoxLayout* body() const { return body_; }
    QHBoxLayout* buttonRow() const { return buttons_; }

private:
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
};
