#pragma once

#include "app/dmst.h"
#include "ui/common/form_base.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QStatusBar;

// The main form: login by personnel number and password, then the menu of
// screens. It is the first and the last window of the program: it exists
// before the data module and touches no database until Attach() hands it the
// started data module; closing it, by any means, logs the dispatcher out.
//
// Login runs in steps, each with the inputs it may use:
//   login     EdNomer, EdPassword   (leaving EdNomer checks the number and
//                                    marks the staff member as working)
//   repeat    + EdPassword1         (a first password, or one after F3)
//   menu      EdChoice only         (logged in)
// An input of a later step cannot take the focus before its step is reached,
// so the menu is never reached past the password. Once logged in, the number
// stays: F3 leads back to EdPassword only.
class TFmDisp_Place : public TFmBase {
    Q_OBJECT
public:
    explicit TFmDisp_Place(QWidget* parent = nullptr);
    ~TFmDisp_Place() override;

    void Attach(TDmSt& dm);
    TDmSt* Dm() const { return dm_; }

    int CandidateId = 0;      // CASHIER of the number accepted, 0 before
    QString StoredPassword;   // that row's PSW (a hash, or a legacy plain text)

    bool LoggedIn() const { return step_ == Step::Menu; }

    // What the keys do; tests call them directly too.
    bool NumberCheck();          // EdNomer left: true when the number was accepted
    void PasswordCheck();        // Enter in EdPassword
    void ConfirmNewPassword();   // Enter in EdPassword1
    void ResetPassword();        // F3 in EdChoice
    void ReleaseLogin();         // F5 in EdNomer
    void Logout();               // the form closes
    void MenuChoice(int digit);  // a digit released in EdChoice

    void done(int r) override;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void inputLeft(QWidget* input) override;
    void confirm() override {}
    void cancel() override {}

private:
    enum class Step { Login, Repeat, Menu };
    void go(Step step, QWidget* focus);
    void refuse(const QString& message, QWidget* focus);
    void loggedIn();

    QPointer<TDmSt> dm_;
    Step step_ = Step::Login;
    bool numberLocked_ = false;   // once logged in, the number stays

    QLineEdit* EdNomer = nullptr;
    QLineEdit* EdPassword = nullptr;
    QLineEdit* EdPassword1 = nullptr;
    QLineEdit* EdChoice = nullptr;
    QStatusBar* sbMain = nullptr;
};
