#pragma once

#include <QString>

#include "db/row_editor.h"
#include "office/staff_model.h"
#include "ui/common/form_base.h"
#include "ui/common/pickers.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDmSt;

// The staff directory ("Сотрудники"): who may work at the cash desk or in the
// dispatcher's office. Other screens open it to choose a staff member
// (PickStaff); while open it is also where staff are added, their details,
// rights and password edited, marked as left, deleted, freed from a login
// left behind, and given a new key.
//
// Rights, passwords, keys and deletions are for administrators only (see
// app/staff.h); choosing is open to everyone.
class TFmCashier : public TFmBase {
    Q_OBJECT
public:
    explicit TFmCashier(TDmSt& dm, QWidget* parent = nullptr, bool allowAdd = true);
    ~TFmCashier() override;

    // The staff picker: the directory shown modally; the chosen staff
    // member's key and name, key 0 when closed without choosing.
    static TPick PickStaff(TDmSt& dm, QWidget* parent = nullptr, bool allowAdd = true);
    const TPick& Picked() const { return picked_; }

    // What the keys do; tests call them directly too.
    void LoadList();             // the filter and the status selector
    void AddStaff();             // Enter in EdName
    void Choose();               // Enter or a double click in the list
    void DeleteCurrent();        // F4
    void ChangeKeyCurrent();     // F5
    void ToggleFiredCurrent();   // F6
    void FreeCurrent();          // "Удалить информацию о работе"
    bool PostDetails();          // the navigator's post
    void CancelDetails();        // the navigator's cancel
    void RefreshList();          // the navigator's refresh

    TStaffModel* List() const { return list_; }
    const TStaffRow* CurrentRow() const;
    void SetCurrentStaff(int cashier);
    // The text of "Информация о работе" for a row.
    static QString WorkText(const TStaffRow& r);
    bool DetailsDirty() const;

    // Components.
    QLineEdit* EdFName = nullptr;
    QComboBox* CbStatus = nullptr;
    QLineEdit* EdName = nullptr;
    QTableView* DBGCashier = nullptr;
    QGroupBox* GbInf = nullptr;
    QWidget* DBNavigator = nullptr;
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    QToolButton* NavEdit = nullptr;
    QToolButton* NavPost = nullptr;
    QToolButton* NavCancel = nullptr;
    QToolButton* NavRefresh = nullptr;
    QLineEdit* DBENomer = nullptr;
    QLineEdit* DBEKod = nullptr;
    QLineEdit* DBEPsw = nullptr;
    QLabel* DBTextCashier = nullptr;
    QCheckBox* ChKassa = nullptr;
    QCheckBox* ChDisp = nullptr;
    QCheckBox* ChAdm = nullptr;
    QCheckBox* ChBuh = nullptr;
    QCheckBox* ChManager = nullptr;
    QLabel* InfWork = nullptr;
    QPushButton* BtDelWork = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override { PostDetails(); }   // Enter in the last field of the panel
    void cancel() override;

private:
    void build();
    void showDetails();
    void rowChanged(int previousCashier);
    bool saveCell(const TStaffRow& row, int column, const QString& value);
    bool savePassword(int cashier);
    void step(int rows);
    QList<QCheckBox*> rights() const;

    TDmSt& dm_;
    bool allowAdd_ = true;
    TStaffModel* list_ = nullptr;
    TRowEditor details_;
    TPick picked_;
    int shown_ = 0;             // the staff member the details panel shows
    bool loading_ = false;
    bool pswShown_ = false;     // the password field shows the stars of a stored password
};
