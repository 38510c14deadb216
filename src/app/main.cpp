// Pelorin: the program starts into its main window and ends with it.
#include <QApplication>

#include "LargeBlock.h"
#include "MainWindow.h"
#include "QtDesktop.h"

int main(int argc, char** argv) {
    pelorin::KeepHeapMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    // Messages of the core ("Loading failed", ...) become message boxes.
    pelorin::DesktopMessageSink messages;
    pelorin::MainWindow window;
    window.show();
    window.exec();
    return 0;
}
