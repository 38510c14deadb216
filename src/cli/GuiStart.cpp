/*
 * Starts Qt Gui once per process for drawing commands, defaulting the platform to offscreen and
 * handing Qt a static argc and argv that outlive the application.
 */
#include "GuiStart.h"

namespace pelorin::cli {

std::unique_ptr<QGuiApplication> StartHeadlessGui() {
    if (QCoreApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pelorin-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace pelorin::cli
