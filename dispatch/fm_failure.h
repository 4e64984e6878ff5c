#pragma once

#include <QDate>
#include <QString>

#include "db/data_table.h"
#include "dispatch/diary_print.h"
#include "ui/common/form_base.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDateField;
class TDmSt;
class TTableModel;

// The failures report ("Отчет о срывах рейсов", main menu 7): the failed
// trips of a period with their reason codes, optionally of one carrier, and
// three documents: general, by carrier and by trip kind. The failures of the
// period are read once (one statement, with the carriers' registry codes);
// the documents are made of those rows. Nothing is written.
class TFmFailure : public TFmBase {
    Q_OBJECT
public:
    explicit TFmFailure(TDmSt& dm, QWidget* parent = nullptr);
    ~TFmFailure() override;

    // Enter in the carrier field: reads the failures of the period and shows
    // those of the chosen carrier (every carrier when none is chosen).
    void LoadFailures();
    // F2 in the carrier field: the carrier picker; a chosen carrier is kept.
    void PickCarrier();
    // Esc in the carrier field: no carrier.
    void ClearCarrier();
    int Carrier() const { return carrier_; }
    void SetCarrier(int carrier, const QString& name);

    bool PrintGeneral(DiaryOutput output);
    bool PrintByCarriers(DiaryOutput output);
    bool PrintByKinds(DiaryOutput output);
    void ExportGrid();
    // Ctrl+P.
    void TogglePageCheck();
    // Whether the general report asks for the print dialog (set by "Общая").
    bool GeneralDialog() const { return generalDialog_; }

    const DataTable& AllFailures() const { return all_; }
    TTableModel* List() const { return list_; }

    // Components.
    TDateField* DtFrom = nullptr;
    TDateField* DtTo = nullptr;
    QLineEdit* EdCarrier = nullptr;
    QPushButton* BtGeneral = nullptr;
    QPushButton* BtCarriers = nullptr;
    QPushButton* BtKinds = nullptr;
    QTableView* DBGFailure = nullptr;
    QCheckBox* ChPage = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    bool formKeyRelease(QWidget* target, QKeyEvent* e) override;
    void confirm() override;

private:
    bool print(const char* templateName, DiaryOutput output, bool showDialog);

    TDmSt& dm_;
    int carrier_ = 0;
    DataTable all_;
    QDate from_, to_;
    TTableModel* list_ = nullptr;
    bool generalDialog_ = false;
};
