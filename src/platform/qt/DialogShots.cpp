// pelorin-dialog-shots OUTDIR: builds every compiled-in dialog layout and
// writes a picture of it as OUTDIR/dialog_<id>.png. Runs without a display
// (the offscreen platform is chosen when none is set).
#include <QApplication>
#include <QDialog>
#include <QDir>

#include <cstdio>

#include "DialogBuilder.h"
#include "DialogLayout.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelorin-dialog-shots OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (int id : pelorin::AvailableDialogLayouts()) {
        pelorin::DialogLayout layout;
        std::string error;
        if (!pelorin::LoadDialogLayout(id, layout, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            continue;
        }
        QDialog dialog;
        pelorin::BuildDialog(layout, dialog);
        dialog.show();
        const QString path = out.filePath(QStringLiteral("dialog_%1.png").arg(id));
        if (!dialog.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return failures ? 1 : 0;
}
