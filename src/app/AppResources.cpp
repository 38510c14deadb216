#include "AppResources.h"

#include <QString>

namespace pelorin {

// Loads the window's icon and pictures from the compiled-in Qt resources.
QIcon AppIcon() {
    return QIcon(QStringLiteral(":/artwork/icon.png"));
}

QImage StartPicture() {
    QImage picture(QStringLiteral(":/artwork/start.png"));
    // Converted to 32-bit RGB whatever format the file has.
    return picture.convertToFormat(QImage::Format_RGB32);
}

QIcon ButtonPicture(const char* name) {
    return QIcon(QStringLiteral(":/bitmaps/%1.png").arg(QLatin1String(name)));
}

}  // namespace pelorin
