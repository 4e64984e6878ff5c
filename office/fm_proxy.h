#pragma once

#include <QDate>
#include <QString>

#include "db/data_table.h"
#include "ui/common/form_base.h"
#include "ui/common/pickers.h"

class QLineEdit;
class QTableView;
class TDateField;
class TDmSt;
class TTableModel;

// The proxy chooser ("Наличие доверенности"): the proxies of a carrier (its
// reports code) valid on a date for a route, from the reports database,
// searched by a fragment of the owner's name. The reports database is
// connected for the screen when it was not, and disconnected again at the
// end only then.
class TFmProxy : public TFmBase {
    Q_OBJECT
public:
    TFmProxy(TDmSt& dm, int carrierCode, int routeCode, const QDate& date, QWidget* parent = nullptr);
    ~TFmProxy() override;

    // The picker: the chosen proxy's key and owner; key 0 when closed
    // without choosing.
    static TPick PickProxy(TDmSt& dm, int carrierCode, int routeCode, const QDate& date, QWidget* parent = nullptr);
    const TPick& Picked() const { return picked_; }

    // Reads the list (the search text bound); false on a database error.
    bool LoadProxies();
    void Choose();
    TTableModel* List() const { return list_; }

    // Components.
    TDateField* DtDate = nullptr;
    QLineEdit* EdCarrier = nullptr;
    QLineEdit* EdRoute = nullptr;
    QLineEdit* EdSearch = nullptr;
    QTableView* DBGProxy = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}

private:
    TDmSt& dm_;
    int carrierCode_;
    int routeCode_;
    QDate date_;
    bool wasConnected_ = false;
    TTableModel* list_ = nullptr;
    TPick picked_;
};
