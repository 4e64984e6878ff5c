#pragma once

#include <QString>

#include "ui/common/form_base.h"

class QTableView;
class TDmSt;
class TRecordModel;

// The chooser of a station registered in the reports database ("Автостанция
// для отчета"): its reports code, name and database path. The reports
// database is connected for the chooser only when it was not connected
// already, and then disconnected again when the chooser closes.
class TFmStation_Rep : public TFmBase {
    Q_OBJECT
public:
    struct TPicked {
        int code = 0;      // KOD_REPORT, 0 when nothing was chosen
        QString name;
        QString path;      // B_NAME
    };

    explicit TFmStation_Rep(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmStation_Rep() override;

    static TPicked PickReportStation(TDmSt& dm, QWidget* parent = nullptr);

    void LoadStations();
    bool PickCurrent();     // Enter / double click
    const TPicked& Picked() const { return picked_; }
    bool ConnectedHere() const { return connectedHere_; }
    TRecordModel* Stations() const { return stations_; }

    QTableView* DBGStation = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void done(int r) override;

private:
    TDmSt& dm_;
    TRecordModel* stations_ = nullptr;
    TPicked picked_;
    bool connectedHere_ = false;
    bool disconnected_ = false;
};
