#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVariant>

// Small pieces the reference-book screens build their forms from.
namespace formparts {

// A button that Enter presses only while it has the focus; a clear button
// ("X") stays narrow.
inline QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (text == QLatin1String("X"))
        b->setMaximumWidth(28);
    return b;
}

inline QLineEdit* LineEdit(QWidget* parent, const char* name, const QString& hint = QString())
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setStatusTip(hint);
    return e;
}

// The unit beside a fee: "руб" for a fixed sum (flag "T"), else a percentage.
inline QString FeeUnitText(const QVariant& flag)
{
    return flag.toString() == QLatin1String("T") ? QStringLiteral("руб") : QStringLiteral(" % ");
}

} // namespace formparts
