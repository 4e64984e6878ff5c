#include "ui/common/fm_disp_place.h"
#include "ui/common/password_field.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

#include <initializer_list>

#include "app/dmst.h"
#include "db/sql.h"
#include "ui/common/menu.h"
#include "app/messages.h"
#include "ui/common/password.h"

namespace {

const char* const kMenuLines[] = {
    "0 - ТЕКУЩЕЕ РАСПИСАНИЕ",
    "1 - ДИСПЕТЧЕРСКИЙ ЖУРНАЛ",
    "2 - ПРИЕМ ТРАНЗИТА",
    "3 - СПИСОК РЕЙСОВ",
    "4 - БЛОКИРОВАНИЕ/РАЗБЛОКИРОВАТЬ",
    "5 - БРОНИРОВАНИЕ МЕСТ",
    "6 - ПЕЧАТЬ ДИСПЕТЧЕРСКОГО ЖУРНАЛА",
    "7 - ПЕЧАТЬ СРЫВОВ",
    "8 - СПРАВКА ОБРАТНЫХ РЕЙСОВ",
    "9 - ДЖ НА УДАЛЕННОЙ АВТОСТАНЦИИ",
};

const QString kTitle = QStringLiteral("Диспетчер");

// What EdNomer takes. The number is compared as typed; a bound value longer
// than the column would be refused by the database instead of simply not
// matching, hence the cast to the field's own length.
const int kNumberLength = 100;

// One statement on the short-write transaction, committed at once. A failure
// shows the database client's message.
bool write(TDmSt& dm, QWidget* parent, const QString& sql, std::initializer_list<Bind> binds)
{
    QSqlError err;
    Transaction tx(dm.DbFastTrans());
    if (execOn(dm.DbFastTrans(), sql, binds, &err) && tx.commit())
        return true;
    Messages::Show(errorText(err.isValid() ? err : tx.lastError()), parent);
    return false;
}

bool isDigitKey(const QKeyEvent* e)
{
    return e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9 && !(e->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

TFmDisp_Place::TFmDisp_Place(QWidget* parent) : TFmBase(parent)
{
    setObjectName(QStringLiteral("FmDisp_Place"));
    setWindowTitle(QStringLiteral("Рабочее место диспечера"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    outer->addStretch(1);
    outer->addLayout(grid);
    outer->addStretch(1);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EdNomer = edit("EdNomer");
    EdNomer->setMaxLength(kNumberLength);
    EdNomer->setStatusTip(QStringLiteral("Укажите табельный номер и нажмите Enter F10-ВЫХОД"));
    EdPassword = edit("EdPassword");
    EdPassword->setStatusTip(QStringLiteral("Укажите пароль F10-ВЫХОД"));
    EdPassword1 = edit("EdPassword1");
    EdChoice = edit("EdChoice");
    EdChoice->setStatusTip(QStringLiteral("Сделайте выбор F3-Изменить пароль F9-ВЫХОД"));
    EdChoice->setFixedWidth(EdChoice->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4);

    // Made after the edits, so that it outlives them as a child of the form.
    MakePasswordFields(this, {EdPassword, EdPassword1});

    int row = 0;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("ТАБЕЛЬНЫЙ НОМЕР"), this), row, 1);
    grid->addWidget(EdNomer, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("ПАРОЛЬ"), this), row, 1);
    grid->addWidget(EdPassword, row++, 2);
    auto* lRepeat = new QLabel(QStringLiteral("ПОВТОР ПАРОЛЯ"), this);
    lRepeat->setObjectName(QStringLiteral("LPassword1"));
    lRepeat->setBuddy(EdPassword1);
    grid->addWidget(lRepeat, row, 1);
    grid->addWidget(EdPassword1, row++, 2);
    grid->setRowMinimumHeight(row++, 12);
    for (const char* line : kMenuLines)
        grid->addWidget(new QLabel(QString::fromUtf8(line), this), row++, 1, 1, 2);
    grid->setRowMinimumHeight(row++, 12);
    grid->addWidget(EdChoice, row++, 1);
    auto* lExit = new QLabel(QStringLiteral("F9-ВЫХОД"), this);
    lExit->setObjectName(QStringLiteral("LExit"));
    grid->addWidget(lExit, row++, 1, 1, 2);

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(false);
    outer->addWidget(sbMain);
    setStatusBar(sbMain);

    setEnterOrder({EdNomer, EdPassword, EdPassword1, EdChoice});
    setEscCancels(false);
    setCloseKeys({Qt::Key_F9});
    for (QWidget* w : {static_cast<QWidget*>(EdNomer), static_cast<QWidget*>(EdPassword),
                       static_cast<QWidget*>(EdPassword1)})
        setCloseKeys(w, {Qt::Key_F9, Qt::Key_F10});
    go(Step::Login, nullptr);
}

TFmDisp_Place::~TFmDisp_Place()
{
    // Normally done when the form closed; this covers a form freed open.
    Logout();
}

void TFmDisp_Place::Attach(TDmSt& dm)
{
    dm_ = &dm;
}

void TFmDisp_Place::go(Step step, QWidget* focus)
{
    step_ = step;
    // Enable first, move the focus, then disable: a disabled input must never
    // hold the focus, or Qt would pass it on by itself.
    EdNomer->setEnabled(true);
    EdPassword->setEnabled(true);
    EdPassword1->setEnabled(true);
    EdChoice->setEnabled(true);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    EdNomer->setEnabled(!numberLocked_ && step != Step::Menu);
    EdPassword->setEnabled(step != Step::Menu);
    EdPassword1->setEnabled(step == Step::Repeat);
    EdChoice->setEnabled(step == Step::Menu);
}

void TFmDisp_Place::refuse(const QString& message, QWidget* focus)
{
    Messages::Show(message, this);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

bool TFmDisp_Place::NumberCheck()
{
    if (!dm_ || numberLocked_)
        return false;
    // Coming back to the number lets go of the staff member this form marked
    // as working on the way past it, whoever is typed now, and of a first
    // password begun for them.
    Logout();
    if (step_ == Step::Repeat) {
        EdPassword->clear();
        EdPassword1->clear();
        go(Step::Login, focusWidget() == EdPassword1 ? EdPassword : nullptr);
    }

    const QString typed = EdNomer->text();   // as typed, blanks included
    int id = 0;
    QString name;
    QString psw;
    {
        QSqlQuery q(dm_->DbReadTrans());
        QSqlError err;
        // Firebird's "=" ignores trailing blanks; the lengths make "101 " a
        // number of its own, as typed.
        const QString sql = QStringLiteral("SELECT * FROM CASHIER\n"
                                           "WHERE NOMER = CAST(? AS VARCHAR(%1))"
                                           " AND CHAR_LENGTH(NOMER) = CHAR_LENGTH(CAST(? AS VARCHAR(%1)))")
                                .arg(kNumberLength);
        if (!::exec(q, sql, {typed, typed}, &err)) {
            refuse(errorText(err), EdNomer);
            return false;
        }
        if (!q.next()) {
            refuse(QStringLiteral(" Отсутствует табельный номер "), EdNomer);
            return false;
        }
        const QVariant disp = q.value(QStringLiteral("DISP"));
        if (disp.isNull() || disp.toString() == QLatin1String("F")) {
            refuse(QStringLiteral(" Нет доступа для работы диспетчером "), EdNomer);
            return false;
        }
        if (q.value(QStringLiteral("IN_WORK")).toString() == QLatin1String("T")) {
            refuse(QStringLiteral(" Диспетчер уже работает "), EdNomer);
            return false;
        }
        id = q.value(QStringLiteral("CASHIER")).toInt();
        name = q.value(QStringLiteral("NAME")).toString();
        psw = q.value(QStringLiteral("PSW")).toString();
    }

    // Mark the staff member as working only if nobody did meanwhile: two
    // workstations typing the same number at once cannot both get in.
    {
        QSqlError err;
        Transaction tx(dm_->DbFastTrans());
        QSqlQuery w(dm_->DbFastTrans());
        bool ok = ::exec(w,
                         QStringLiteral("UPDATE CASHIER\nSET IN_WORK = 'T'\n"
                                        "WHERE CASHIER = ? AND (IN_WORK IS NULL OR IN_WORK <> 'T')"),
                         {id}, &err);
        const int marked = ok ? w.numRowsAffected() : 0;
        w.clear();
        if (ok && !tx.commit()) {
            err = tx.lastError();
            ok = false;
        }
        if (!ok) {
            Messages::Show(errorText(err), this);
            EdNomer->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (marked == 0) {
            refuse(QStringLiteral(" Диспетчер уже работает "), EdNomer);
            return false;
        }
    }
    CandidateId = id;
    StoredPassword = psw;
    dm_->StaffId = id;
    dm_->StaffName = name;
    QApplication::setApplicationDisplayName(kTitle + QLatin1Char(' ') + name.trimmed());
    return true;
}

void TFmDisp_Place::PasswordCheck()
{
    if (!dm_ || CandidateId == 0) {
        EdNomer->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString typed = EdPassword->text().trimmed();
    if (typed.isEmpty()) {
        refuse(QStringLiteral(" Не указан пароль "), EdPassword);
        return;
    }
    if (StoredPassword.isEmpty()) {
        go(Step::Repeat, EdPassword1);
        return;
    }
    Password::Match match;
    {
        TBusyCursor busy;
        match = Password::Check(StoredPassword, typed);
    }
    if (match == Password::Match::No) {
        refuse(QStringLiteral(" Не верно указан пароль "), EdPassword);
        return;
    }
    if (match == Password::Match::YesLegacy) {
        // A password kept as typed by an older program: from now on its hash.
        QString hash;
        {
            TBusyCursor busy;
            hash = Password::Hash(typed);
        }
        if (!hash.isEmpty()
            && write(*dm_, this, QStringLiteral("UPDATE CASHIER\nSET PSW = ?\nWHERE CASHIER = ?"),
                     {hash, CandidateId}))
            StoredPassword = hash;
    }
    loggedIn();
}

void TFmDisp_Place::ConfirmNewPassword()
{
    if (!dm_ || CandidateId == 0 || step_ != Step::Repeat || !StoredPassword.isEmpty())
        return;
    const QString password = EdPassword->text().trimmed();
    if (password.isEmpty()) {
        EdPassword1->clear();
        go(Step::Login, EdPassword);
        refuse(QStringLiteral(" Не указан пароль "), EdPassword);
        return;
    }
    QString hash;
    if (EdPassword1->text().trimmed() == password) {
        TBusyCursor busy;
        hash = Password::Hash(password);
    }
    if (hash.isEmpty()) {
        EdPassword->clear();
        EdPassword1->clear();
        go(Step::Login, EdPassword);
        refuse(QStringLiteral(" Ошибка при назначении пароля "), EdPassword);
        return;
    }
    if (!write(*dm_, this,
               QStringLiteral("UPDATE CASHIER\nSET PSW = ?,IN_WORK = 'F',CHECKOUT = 0\nWHERE CASHIER = ?"),
               {hash, CandidateId}))
        return;
    StoredPassword = hash;
    loggedIn();
}

void TFmDisp_Place::loggedIn()
{
    numberLocked_ = true;
    // The typed passwords are not needed any more; they do not stay on the form.
    EdPassword->clear();
    EdPassword1->clear();
    go(Step::Menu, EdChoice);
}

void TFmDisp_Place::ResetPassword()
{
    if (!dm_ || !LoggedIn())
        return;
    if (!Messages::Ask(QStringLiteral("Пароль будет изменен "), true, this))
        return;
    if (!write(*dm_, this, QStringLiteral("UPDATE CASHIER\nSET PSW = NULL\nWHERE CASHIER = ?"), {dm_->StaffId}))
        return;
    StoredPassword.clear();
    go(Step::Login, EdPassword);
}

void TFmDisp_Place::ReleaseLogin()
{
    if (!dm_)
        return;
    const QString number = EdNomer->text().trimmed();
    if (number.isEmpty())
        return;
    const QString sql =
        QStringLiteral("UPDATE CASHIER\nSET IN_WORK = 'F',CHECKOUT = 0\nWHERE NOMER = CAST(? AS VARCHAR(%1))")
            .arg(kNumberLength);
    if (write(*dm_, this, sql, {number}))
        Messages::Show(QStringLiteral(" Готово "), this);
}

void TFmDisp_Place::Logout()
{
    if (!dm_ || dm_->StaffId == 0)
        return;
    // A connection that went away meanwhile (a restarted server) is found
    // here and attached again for the write, so the mark is not left behind.
    scalar(dm_->DbFastTrans(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    write(*dm_, this, QStringLiteral("UPDATE CASHIER\nSET IN_WORK = 'F',CHECKOUT = 0\nWHERE CASHIER = ?"),
          {dm_->StaffId});
    dm_->StaffId = 0;
    dm_->StaffName.clear();
    CandidateId = 0;
    StoredPassword.clear();
    QApplication::setApplicationDisplayName(kTitle);
}

void TFmDisp_Place::MenuChoice(int digit)
{
    if (!dm_ || !LoggedIn() || digit == 4)
        return;   // 4: not acted on, the digit stays in the field
    if (digit == 2) {
        EdChoice->clear();
        return;
    }
    const ScreenFactory factory = MenuScreen(digit);
    if (!factory)
        return;
    EdChoice->clear();
    if (std::unique_ptr<QDialog> screen = factory(*dm_, this))
        screen->exec();
    EdChoice->setFocus(Qt::OtherFocusReason);
}

void TFmDisp_Place::done(int r)
{
    Logout();
    TFmBase::done(r);
}

bool TFmDisp_Place::formKeyPress(QWidget* target, QKeyEvent* e)
{
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdNomer && key == Qt::Key_F5) {
        ReleaseLogin();
        return true;
    }
    if (target == EdPassword && enter) {
        PasswordCheck();
        return true;
    }
    if (target == EdPassword1 && enter) {
        ConfirmNewPassword();
        return true;
    }
    // The menu field holds the last digit only: a new one takes the place of
    // one left standing (a digit without a screen, or 4).
    if (target == EdChoice && isDigitKey(e) && !e->isAutoRepeat()) {
        EdChoice->clear();
        return false;
    }
    if (target == EdChoice && key == Qt::Key_F3) {
        ResetPassword();
        return true;
    }
    if (target == EdChoice && enter)
        return true;
    return false;
}

bool TFmDisp_Place::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    if (target == EdChoice && !e->isAutoRepeat() && isDigitKey(e)) {
        MenuChoice(e->key() - Qt::Key_0);
        return true;
    }
    return false;
}

void TFmDisp_Place::inputLeft(QWidget* input)
{
    if (input == EdNomer)
        NumberCheck();
}
