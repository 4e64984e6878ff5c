#include "ui/common/fm_disp_place.h"

#include "app/dmst.h"

TFmDisp_Place::TFmDisp_Place(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FmDisp_Place"));
    setWindowTitle(QStringLiteral("Рабочее место диспечера"));
}

TFmDisp_Place::~TFmDisp_Place() = default;

void TFmDisp_Place::Attach(TDmSt& dm)
{
    dm_ = &dm;
}
