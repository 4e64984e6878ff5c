#pragma once

#include <QDate>
#include <QLineEdit>
#include <QTime>

// Time and date entries typed as digits into a fixed mask ("HH:mm",
// "dd.MM.yyyy"). An impossible value (25:99, 31.02.2025) is never turned into
// a real one: the form refuses it on Enter or Tab with the wrong-entry
// message and keeps the focus in the field. Up and Down step the value.
class TEntryField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // Whether the text is a real value.
    virtual bool acceptable() const = 0;
    // Checks the text: an impossible value is reported (" Не верно указана
    // информация "), selected and kept in focus; false then.
    bool check();

    static QString wrongEntryText();
};

class TTimeField : public TEntryField {
    Q_OBJECT
public:
    explicit TTimeField(const QTime& time = QTime(), QWidget* parent = nullptr);

    // The time typed, in whole minutes; invalid when impossible or blank.
    QTime time() const;
    // Shows `time` without its seconds.
    void setTime(const QTime& time);
    bool acceptable() const override { return time().isValid(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TDateField : public TEntryField {
    Q_OBJECT
public:
    explicit TDateField(const QDate& date = QDate(), QWidget* parent = nullptr);

    // The date typed; invalid when impossible or blank.
    QDate date() const;
    void setDate(const QDate& date);
    bool acceptable() const override { return date().isValid(); }

signals:
    // The text became a real date other than the one before.
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void textEdited();
    QDate last_;
};
