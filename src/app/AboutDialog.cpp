/*
 * Builds the about box from layout 100 and shows the program icon on its label at the label's
 * size.
 */
#include "AboutDialog.h"

#include <QLabel>

#include "AppResources.h"
#include "DialogBuilder.h"

namespace pelorin {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    DialogLayout layout;
    std::string error;
    if (LoadDialogLayout(kLayout, layout, error))
        BuildDialog(layout, *this);
    setWindowIcon(AppIcon());
    if (auto* icon = FindControlAs<QLabel>(*this, kIcon)) {
        icon->setPixmap(AppIcon().pixmap(icon->size()));
    }
}

}  // namespace pelorin
