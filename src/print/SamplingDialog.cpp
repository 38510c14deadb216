#include "SamplingDialog.h"

#include <cstdio>

#include "DialogBuilder.h"
#include "DialogLayout.h"
#include "FieldExchange.h"

namespace pelorin {

SamplingDialog::SamplingDialog(QWidget* owner) : QDialog(owner) {
    DialogLayout layout;
    std::string error;
    if (LoadDialogLayout(kLayout, layout, error))
        BuildDialog(layout, *this);
    else
        std::fprintf(stderr, "%s\n", error.c_str());  // a build fault, not a user's
}

void SamplingDialog::Exchange(FieldExchange& fx) {
    fx.Float(kDelta, parameters.delta, 0.0f, 1.0f);
    fx.Int(kImages, parameters.images, 2, 40);
    fx.Int(kLines, parameters.lines, 1, 25);
    fx.Float(kLineWidth, parameters.lineWidth, 3.0f, 1000.0f);
}

void SamplingDialog::WriteControls() {
    FieldExchange fx(*this, FieldExchange::Direction::ToControls);
    Exchange(fx);
    m_written = true;
}

bool SamplingDialog::ReadControls() {
    FieldExchange fx(*this, FieldExchange::Direction::FromControls);
    Exchange(fx);
    return fx.Ok();
}

void SamplingDialog::accept() {
    if (ReadControls())
        QDialog::accept();
}

void SamplingDialog::showEvent(QShowEvent* event) {
    // The controls show the fields as they are when the dialog opens, so a
    // caller may change the defaults between construction and exec().
    if (!m_written)
        WriteControls();
    QDialog::showEvent(event);
}

}  // namespace pelorin
