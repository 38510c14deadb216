#pragma once
// One QApplication for a test program, on the offscreen platform unless the
// environment chose another, created by the first test that needs it.
#include <QApplication>

inline QApplication& EnsureQtApp() {
    static int argc = 1;
    static char name[] = "pelorin-tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}
