#pragma once

#include <QString>

class TDmSt;

// Operations on staff members (CASHIER) that several screens share: the
// staff directory, and the cash-office screens that pick a cashier.
//
// Changing a staff member's rights, password or key and deleting a staff
// member are for administrators: the staff member logged in on this
// workstation (TDmSt::StaffId) must have ADM = 'T' at that moment. Each
// refusal and failure is reported through the message service; the
// functions return whether the change was made.
namespace Staff {

// The tables whose CASHIER column names the staff member who made the row.
// A new key takes all of them along, with the dispatcher of a ticket
// (TICKET.DISP) and the staff pay-outs of CASH_ORDER (its negated
// KOD_DESTINATION).
extern const char* const kReferencingTables[];
extern const int kReferencingTableCount;

// Whether the logged-in staff member is an administrator, read afresh.
bool IsAdmin(const TDmSt& dm);

// What an operation for administrators only was refused with.
enum class AdminOnly { Rights, Password, Key, Delete };
QString NotAdminText(AdminOnly what);

// Gives staff member `old` a key newly taken from GEN_CASHIER, and moves
// every reference to it, in one short transaction: the CASHIER row, the
// rows of kReferencingTables, TICKET.DISP and the staff pay-outs of CASH_ORDER. A staff
// member added by another workstation meanwhile is never touched. When the
// staff member is the one logged in here, StaffId follows; one at work on
// another workstation is refused (" Сотрудник на рабочем месте "): free them
// first. Returns the new key, or 0 (refused, an unknown staff member, or
// rolled back whole with " Ошибка при изменении кода ").
int ChangeKey(TDmSt& dm, int old);

// Frees a staff member left marked as working (a workstation that died):
// IN_WORK = 'F', no cash desk. Committed at once.
bool FreeFromWork(TDmSt& dm, int staff);

enum class DeleteResult { Deleted, AtWork, NotAdmin, Failed };
// Deletes a staff member who is not at work; the check and the delete are
// one statement, so a login at the same moment is not deleted from under
// itself. Reports " Сотрудник на рабочем месте " when at work.
DeleteResult Delete(TDmSt& dm, int staff);

// Stores a password hash (made as the login makes it), or NULL for an empty
// `hash`: the staff member then sets a new password at the next login.
bool SetPasswordHash(TDmSt& dm, int staff, const QString& hash);

// FIRED: "T" becomes "F", anything else "T". Committed at once.
bool ToggleFired(TDmSt& dm, int staff);

// Adds a staff member with the name (trimmed, bound); the new key, 0 on
// failure. A blank name is refused with " Не указано имя сотрудника ".
int Add(TDmSt& dm, const QString& name);

} // namespace Staff
