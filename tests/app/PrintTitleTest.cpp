// The window's prints are named after the project's file: a PDF printed from
// a loaded project has its file name as title, both ways of printing, and the
// printer dialog knows the name before it opens.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "MainWindow.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"

using namespace pelorin;

namespace {

QString PdfTitle(const QString& pdf) {
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(20000);
    for (const QString& line : QString(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Title:"))
            return line.mid(6).trimmed();
    }
    return {};
}

}  // namespace

class PrintTitleTest : public QObject {
    Q_OBJECT

  private slots:
    void printsAreNamedAfterTheProjectFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedDesktop desktop;
        // Two views, a project saved in "Impression" with its zone.
        const std::string pip = dir.filePath("vitrine.pip").toStdString();
        std::ofstream f(pip);
        f << "Title: " << pip << "\nsub 20 30 400 330\nmode 4\ndim 6.000000 4.000000\n"
          << "lens 60.000000\nflip 1\n";
        for (int i = 0; i < 2; ++i) {
            const std::string view = dir.filePath(QString("v%1.bmp").arg(i)).toStdString();
            QVERIFY(CImage(300, 200, 24, 0x204060u + 0x30u * i).Save(view));
            f << "name " << view << "\nposx 0 0 0 0 0\nposy 0 0 0 0 0\n"
              << "angle 0 0 0 0 0\nzoom 1 1 1 1 1\nfixed_x 235\nfixed_y 190\n";
        }
        f.close();
        MainWindow window;
        window.show();
        window.LoadProjectFrom(pip);
        QCOMPARE(window.Project().mode, 4);

        for (const bool atDeviceResolution : {false, true}) {
            const QString pdf = dir.filePath(atDeviceResolution ? "device.pdf" : "print.pdf");
            ScriptedDesktop::Answer answer = ScriptedDesktop::Answer::PrintToPdf(pdf.toStdString());
            answer.atDeviceResolution = atDeviceResolution;
            answer.cropMarks = true;
            desktop.Queue(answer);
            QTest::mouseClick(window.Control(1038), Qt::LeftButton);  // prints
            // Named already when the dialog opens: "print to file" proposes it.
            QCOMPARE(desktop.requests.back().filter, std::string("vitrine.pip"));
            QVERIFY(QFile::exists(pdf));
            QCOMPARE(PdfTitle(pdf), QStringLiteral("vitrine.pip"));
        }
        QVERIFY(desktop.messages.empty());
    }
};

QTEST_MAIN(PrintTitleTest)
#include "PrintTitleTest.moc"
