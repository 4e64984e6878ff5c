#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

// Password fields show "*" whatever the platform style would draw.
class TStarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Makes `fields` password fields drawn with stars. The style is a child of
// `owner`, which must outlive the fields (made after them, it does).
inline void MakePasswordFields(QObject* owner, std::initializer_list<QLineEdit*> fields)
{
    auto* stars = new TStarStyle;
    stars->setParent(owner);
    for (QLineEdit* e : fields) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyle(stars);
    }
}

// The wait cursor while a password is hashed or checked: that takes a
// noticeable moment on purpose.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
