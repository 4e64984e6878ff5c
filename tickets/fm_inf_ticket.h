#pragma once

#include <QHash>
#include <QString>

#include "ui/common/form_base.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class TDmSt;

// "Вся информация о билете": everything about one ticket row, looked up by
// its key, or by the receipt number and the cash desk that printed it.
// Read only.
class TFmInf_Ticket : public TFmBase {
    Q_OBJECT
public:
    explicit TFmInf_Ticket(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmInf_Ticket() override;

    // Opens the window on ticket `ticket` (nothing loaded when it is 0 or
    // below) and shows it modally.
    static void ShowTicketInfo(TDmSt& dm, int ticket, QWidget* parent = nullptr);

    // Shows ticket `ticket`; a key that does not exist leaves every value
    // empty. One statement, the names looked up in it.
    void LoadTicket(int ticket);
    // The ticket of receipt `check` printed at desk `desk` (the first by key
    // when a receipt holds several); every value empty when there is none.
    void FindByReceipt(int check, int desk);
    int ShownTicket() const { return shown_; }
    // The value shown for a column ("CHECK_INF", "NameCashier", "Dat_Out" ...).
    QString Shown(const QString& name) const;

    // Components.
    QLineEdit* EdTicket = nullptr;
    QLineEdit* EdCheck = nullptr;
    QLineEdit* EdCheckOut = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TsBron = nullptr;
    QWidget* TsRet = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}

private:
    void load(const QString& where, const QVariantList& binds);
    QLabel* value(const QString& name, QWidget* parent = nullptr);

    TDmSt& dm_;
    int shown_ = 0;
    QHash<QString, QLabel*> values_;
};
