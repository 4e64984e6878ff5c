#pragma once

#include <QString>

#include "ui/common/form_base.h"

class QLabel;
class QTableView;
class TDmSt;
class TPickModel;

// The remote-station chooser ("Удаленные автостанции"): the stations whose
// database address (IP) is known.
class TFmRetStation_IP : public TFmBase {
    Q_OBJECT
public:
    struct TPicked {
        int code = 0;        // the station's KOD as a whole number; 0: nothing chosen
        int station = 0;     // its STATION key in this database
        QString name;
        QString address;     // the database path
    };

    explicit TFmRetStation_IP(TDmSt& dm, QWidget* parent = nullptr);

    // Shows the chooser modally (maximized) and hands back the choice.
    static TPicked PickRemoteStation(TDmSt& dm, QWidget* parent = nullptr);

    // Takes the current row (Enter, double click); false on an empty list or
    // a code that is not a whole number (said so).
    bool Choose();
    const TPicked& Picked() const { return picked_; }
    TPickModel* List() const { return list_; }

    QTableView* DBGStation = nullptr;
    QLabel* DBTextStation = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void cancel() override;

private:
    void load();

    TDmSt& dm_;
    TPickModel* list_ = nullptr;
    TPicked picked_;
};
