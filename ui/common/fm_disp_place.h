#pragma once

#include <QWidget>

class TDmSt;

// The main form: login by personnel number and password, then the menu of
// screens. It exists before the data module and touches no database until
// Attach() hands it the started data module.
class TFmDisp_Place : public QWidget {
    Q_OBJECT
public:
    explicit TFmDisp_Place(QWidget* parent = nullptr);
    ~TFmDisp_Place() override;

    void Attach(TDmSt& dm);
    TDmSt* Dm() const { return dm_; }

    int CandidateId = 0;
    QString StoredPassword;

private:
    TDmSt* dm_ = nullptr;
};
