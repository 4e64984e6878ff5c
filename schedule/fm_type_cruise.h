#pragma once

#include "ui/common/form_base.h"

class QLineEdit;
class QPushButton;
class QTableView;
class TDmSt;
class TRecordModel;

// The named trip types of one station ("Типы рейсов"): full and short names
// with the fees the grid shows. Not modal; destroyed when closed.
class TFmTypeCruise : public TFmBase {
    Q_OBJECT
public:
    TFmTypeCruise(TDmSt& dm, int station, QWidget* parent = nullptr);
    ~TFmTypeCruise() override;

    // Opens the screen for a station (not modal) and hands it back.
    static TFmTypeCruise* ShowTripTypes(TDmSt& dm, int station, QWidget* parent = nullptr);

    void LoadTypes();
    bool SaveType();          // Enter in the short box / "Сохранить"
    bool DeleteType();        // "Удалить"
    void ExportGrid();        // Ctrl+E
    // A value typed into the grid (name, short name, fees).
    bool PostType(int row, const QString& field, const QVariant& value);
    TRecordModel* Types() const { return types_; }
    int Station() const { return station_; }

    QLineEdit* EdStation = nullptr;
    QPushButton* BtnStation = nullptr;
    QPushButton* BtnStationClear = nullptr;
    QTableView* DBGTypes = nullptr;
    QLineEdit* EdFullName = nullptr;
    QLineEdit* EdShortName = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnDelete = nullptr;

protected:
    bool formKeyPress(QWidget* target, QKeyEvent* e) override;
    void confirm() override {}
    void cancel() override;

private:
    bool post(int row, const QString& field, const QVariant& value);

    TDmSt& dm_;
    int station_;
    TRecordModel* types_ = nullptr;
};
