// The main window driven as a user drives it: controls found by id, clicks
// and drags on the preview in its own pixels, dialogs answered by a scripted
// desktop.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "AppResources.h"
#include "FullScreenViewer.h"
#include "ImageFile.h"
#include "MainWindow.h"
#include "PreviewWidget.h"
#include "ScriptedDesktop.h"
#include "WindowDriver.h"

using namespace pelorin;

namespace {

using test::WriteView;

}  // namespace

class MainWindowTest : public QObject, public test::MainWindowSteps {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() { Close(); }

    void opensWithItsLayoutAndStartPicture() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Pelorin 1.0 "));
        QCOMPARE(Preview()->size(), QSize(470, 380));
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));
        QCOMPARE(Ctl<QLineEdit>(1028)->text(), QStringLiteral("62.4"));
        QCOMPARE(Ctl<QLineEdit>(1034)->text(), QStringLiteral("5"));
        QVERIFY(Ctl<QCheckBox>(1042)->isChecked() && Ctl<QCheckBox>(1043)->isChecked());
        QVERIFY(Ctl<QPushButton>(1050)->isEnabled());
        QCOMPARE(Preview()->Surface(), StartPicture().copy(0, 0, 470, 380));
        // Never larger than the screen, from its top-left corner.
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(window->frameGeometry().width() <= screen.width() ||
                window->width() <= screen.width());
    }

    void stepForwardWithoutViewsDoesNothing() {
        Click(1038);
        QCOMPARE(window->Project().mode, 0);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));
    }

    void oneUnreadableFileAmongSeveral() {
        QVERIFY(WriteView(Path("a.bmp"), 300, 200, 0));
        QVERIFY(WriteView(Path("c.bmp"), 300, 200, 1));
        QFile bad(Path("b.bmp"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("BM this is not a picture");
        bad.close();
        AddViews({"a.bmp", "b.bmp", "c.bmp"});
        QCOMPARE(window->Project().viewCount, 2);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(0)->text(), QStringLiteral("a.bmp"));
        QCOMPARE(List()->item(1)->text(), QStringLiteral("c.bmp"));
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(desktop->messages, std::vector<std::string>{"Loading failed"});
        QCOMPARE(window->Project().views[1].path, Path("c.bmp").toStdString());
    }

    void removingTheOnlyViewShowsTheStartPicture() {
        QVERIFY(AddGeneratedViews(1));
        QVERIFY(Preview()->Surface() != StartPicture().copy(0, 0, 470, 380));
        Click(1033);
        QCOMPARE(List()->count(), 0);
        QCOMPARE(window->Project().viewCount, 0);
        QCOMPARE(Preview()->Surface(), StartPicture().copy(0, 0, 470, 380));
    }

    void reorderingMovesListAndViewsTogether() {
        QVERIFY(AddGeneratedViews(3));  // current view 2 ("view2.bmp")
        Click(1036);                    // one place towards the start
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("view2.bmp"));
        QCOMPARE(QString::fromStdString(window->Project().views[1].shortName),
                 QStringLiteral("view2.bmp"));
        Click(1035);  // and back towards the end
        QCOMPARE(window->CurrentView(), 2);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("view2.bmp"));
        Click(1035);  // already last: nothing
        QCOMPARE(window->CurrentView(), 2);
    }

    // "back" in "Chargement" has nothing to undo: every adjustment stays.
    void backInLoadingKeepsTheAdjustments() {
        QVERIFY(AddGeneratedViews(2));
        ViewEntry& v = window->Project().views[1];
        v.posx = {1, 2, 3, 4, 5};
        v.angle = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        Click(1039);
        QCOMPARE(window->Project().mode, 0);
        QCOMPARE(v.posx, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
        QCOMPARE(v.angle, (std::array<float, 5>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    }

    void fixedPointIsThePixelUnderThePointer() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(1);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Points fixes"));
        QCOMPARE(window->CurrentView(), 0);
        Press(QPoint(120, 80));
        Release(QPoint(120, 80));
        const ViewEntry& v = window->Project().views[0];
        QCOMPARE(v.fixed_x, 120);
        QCOMPARE(v.fixed_y, 80);
        // The outermost row and column of the preview set no fixed point.
        for (QPoint edge : {QPoint(200, 0), QPoint(0, 200)}) {
            Press(edge);
            Release(edge);
            QCOMPARE(v.fixed_x, 120);
            QCOMPARE(v.fixed_y, 80);
        }
        // The cross marks the point in the preview (blue 232, green 3).
        QCOMPARE(Preview()->Surface().pixel(125, 80) & 0xffffff, 0x0003e8u);
    }

    void zoneDragWithBothSizesFixedKeepsThePrintProportion() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(2);
        Drag(QPoint(100, 100), QPoint(300, 300));
        const auto& sub = window->Project().sub;
        // 200 x 200 dragged; the largest 14:10 zone inside: 200 x 142.857.
        QCOMPARE(sub, (std::array<int32_t, 4>{100, 100, 300, 242}));
        QCOMPARE(window->Settings().printWidthCm, 14.0f);
        QCOMPARE(window->Settings().printHeightCm, 10.0f);
        QVERIFY(!window->ZoneDrag());
        // Outlined in black, with yellow one pixel outside.
        QCOMPARE(Preview()->Surface().pixel(100, 150) & 0xffffff, 0x000000u);
        QCOMPARE(Preview()->Surface().pixel(99, 150) & 0xffffff, 0xffff00u);
        // Up and to the left of the start leaves the zone as it was.
        Press(QPoint(200, 200));
        QTest::mouseMove(Preview(), QPoint(150, 150));
        Release(QPoint(150, 150));
        QCOMPARE(sub, (std::array<int32_t, 4>{200, 200, 200, 200}));
    }

    void zoneDragWithOnlyTheWidthFixedMakesTheHeightFollow() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(2);
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QVERIFY(!window->Settings().fixedHeight);
        Drag(QPoint(50, 60), QPoint(150, 160));
        QCOMPARE(window->Project().sub, (std::array<int32_t, 4>{50, 60, 150, 160}));
        QCOMPARE(window->Settings().printHeightCm, 14.0f);
        QCOMPARE(Ctl<QLineEdit>(1025)->text(), QStringLiteral("14"));
    }

    void stepForwardBeforeAnyZoneFixesBothSizesAndStays() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(2);
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QVERIFY(!Ctl<QCheckBox>(1043)->isChecked());
        auto* height = Ctl<QLineEdit>(1025);  // free: it takes what is typed
        height->selectAll();
        QTest::keyClicks(height, "8");
        Click(1038);
        QCOMPARE(window->Project().mode, 2);
        QVERIFY(Ctl<QCheckBox>(1042)->isChecked() && Ctl<QCheckBox>(1043)->isChecked());
        // The size at that moment is the accepted one.
        QCOMPARE(window->Settings().acceptedWidthCm, 14.0f);
        QCOMPARE(window->Settings().acceptedHeightCm, 8.0f);
    }

    void lastCheckedFixedBoxCannotBeCleared() {
        auto* width = Ctl<QCheckBox>(1042);
        auto* height = Ctl<QCheckBox>(1043);
        QTest::mouseClick(height, Qt::LeftButton);  // the width stays fixed: allowed
        QVERIFY(!height->isChecked());
        QTest::mouseClick(width, Qt::LeftButton);  // the last one: refused
        QVERIFY(width->isChecked());
        QVERIFY(window->Settings().fixedWidth);
        // In "Calcul" both are held.
        QVERIFY(AddGeneratedViews(2));
        StepTo(2);
        Drag(QPoint(10, 10), QPoint(400, 300));
        StepTo(3);
        QTest::mouseClick(width, Qt::LeftButton);
        QVERIFY(width->isChecked() && height->isChecked());
    }

    void typingIntoAFixedWidthLeavesTheOldWidth() {
        auto* width = Ctl<QLineEdit>(1023);
        width->setFocus();
        width->end(false);
        QTest::keyClicks(width, "5");
        QCOMPARE(width->text(), QStringLiteral("14"));
        QCOMPARE(window->Settings().printWidthCm, 14.0f);
        // Free, the width follows the keyboard and the height keeps the ratio
        // only where it is not fixed itself.
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QTest::mouseClick(Ctl<QCheckBox>(1042), Qt::LeftButton);  // refused: height is free
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);  // height fixed again
        QTest::mouseClick(Ctl<QCheckBox>(1042), Qt::LeftButton);  // width free now
        QVERIFY(!window->Settings().fixedWidth);
        width->selectAll();
        QTest::keyClicks(width, "21");
        QTest::keyClick(width, Qt::Key_Return);  // taken when the typing is done
        QCOMPARE(window->Settings().printWidthCm, 21.0f);
        QCOMPARE(window->Settings().printHeightCm, 10.0f);
        QCOMPARE(width->text(), QStringLiteral("21"));
    }

    void exportInLoadingOpensNoDialog() {
        QVERIFY(AddGeneratedViews(1));
        Click(1029);
        QVERIFY(desktop->requests.size() == 1);  // only the "+" dialog
        StepTo(1);
        Click(1029);  // asks, then writes nothing in "Points fixes"
        QCOMPARE(desktop->requests.back().kind, std::string("save"));
    }

    void projectSavedInCalculComesBackCropped() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(1);
        Press(QPoint(200, 150));
        Release(QPoint(200, 150));
        StepTo(2);
        Drag(QPoint(60, 40), QPoint(400, 340));
        StepTo(3);
        QCOMPARE(window->Project().mode, 3);
        const CImage cropped = window->Project().views[1].sourceImage;
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("p.pip").toStdString()}));
        Click(1007);
        Click(1037);  // "-all"
        QCOMPARE(window->Project().viewCount, 0);

        desktop->Queue(ScriptedDesktop::Answer::Files({Path("p.pip").toStdString()}));
        Click(1006);
        QCOMPARE(window->Project().mode, 3);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(window->CurrentView(), 0);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Calcul"));
        QVERIFY(window->Project().SourceOf(1)->SameContent(cropped));
    }

    void projectWithAMissingSecondViewComesBackInLoading() {
        QVERIFY(AddGeneratedViews(2));
        QTest::mouseClick(Ctl<QRadioButton>(1045), Qt::LeftButton);  // "Flip"
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("m.pip").toStdString()}));
        Click(1007);
        QVERIFY(QFile::remove(Path("view1.bmp")));
        // A different header, to see it arrive in the controls.
        QFile pip(Path("m.pip"));
        QVERIFY(pip.open(QIODevice::ReadOnly));
        QByteArray text = pip.readAll();
        pip.close();
        text.replace("lens 62.400002", "lens 50.000000");
        QVERIFY(pip.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pip.write(text);
        pip.close();

        Click(1037);
        desktop->messages.clear();
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("m.pip").toStdString()}));
        Click(1006);
        QCOMPARE(window->Project().mode, 0);
        QCOMPARE(List()->count(), 1);
        QCOMPARE(List()->currentRow(), 0);
        QCOMPARE(window->CurrentView(), 0);
        QCOMPARE(Ctl<QLineEdit>(1028)->text(), QStringLiteral("50"));
        QVERIFY(Ctl<QRadioButton>(1045)->isChecked());
        QCOMPARE(desktop->messages, std::vector<std::string>{"Loading failed"});
    }

    void fullScreenViewerCyclesThroughTheViews() {
        QVERIFY(AddGeneratedViews(3));
        List()->setCurrentRow(1);
        QCOMPARE(window->CurrentView(), 1);
        std::vector<int> seen;
        QTimer::singleShot(0, [&]() {
            FullScreenViewer& viewer = window->Viewer();
            QWidget* picture = viewer.findChild<QWidget*>("ctl_1049");
            seen.push_back(viewer.Index());
            for (int i = 0; i < 3; ++i) {
                QTest::mousePress(picture, Qt::RightButton, {}, QPoint(5, 5));
                seen.push_back(viewer.Index());
            }
            QCOMPARE(viewer.Project().viewCount, 1);
            QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
        });
        QTest::mouseDClick(Preview(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(seen, (std::vector<int>{1, 2, 0, 1}));
        QCOMPARE(window->Viewer().Project().viewCount, 0);
    }

    void webcamFrameBecomesAView() {
        // The test-pattern source stands in for a camera.
        qputenv("PELORIN_TEST_CAMERA", "1");
        QVERIFY(AddGeneratedViews(1));
        Click(1052);
        QCOMPARE(window->ViewMode(), 2);
        QCOMPARE(Ctl<QLabel>(1056)->text(), QStringLiteral("ON"));
        Click(1053);
        QCOMPARE(window->Project().viewCount, 2);
        // Named after the number of views when it was taken, listed by its whole path.
        QVERIFY(List()->item(1)->text().endsWith(QStringLiteral("/webcam1.bmp")));
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(window->ViewMode(), 2);
        Click(1018);  // another view: the live picture ends
        QCOMPARE(window->ViewMode(), 0);
        QCOMPARE(Ctl<QLabel>(1056)->text(), QStringLiteral("OFF"));
        QCOMPARE(window->CurrentView(), 0);
    }

    void captureAfterARemovalKeepsTheFilesOfTheViewsLeft() {
        qputenv("PELORIN_TEST_CAMERA", "1");
        Click(1052);
        Click(1053);
        Click(1053);  // webcam0.bmp, webcam1.bmp
        List()->setCurrentRow(0);
        Click(1033);  // one view left: webcam1.bmp
        QCOMPARE(window->Project().viewCount, 1);
        Click(1052);
        Click(1053);
        // Named after the number of views, unless a view still uses that name.
        QCOMPARE(window->Project().viewCount, 2);
        QVERIFY(List()->item(0)->text().endsWith(QStringLiteral("/webcam1.bmp")));
        QVERIFY(List()->item(1)->text().endsWith(QStringLiteral("/webcam2.bmp")));
    }

    // The whole road: views in, fixed points, zone, computation, print to PDF
    // at the corrected physical size.
    void throughAllFiveModesToAPrintedPage() {
        QVERIFY(AddGeneratedViews(3));
        StepTo(1);
        for (int i = 0; i < 3; ++i) {
            List()->setCurrentRow(i);
            const QPoint p(200 + 4 * i, 150 + 2 * i);  // each view's disc moved a little
            Press(p);
            Release(p);
        }
        Click(1038);  // aligned on the fixed points
        QCOMPARE(window->Project().views[2].posx[1], 8);
        QCOMPARE(window->Project().views[2].posy[1], 4);
        Drag(QPoint(40, 30), QPoint(440, 350));
        Click(1038);  // cropped
        QCOMPARE(window->Project().mode, 3);
        Click(1038);  // computed
        QCOMPARE(window->Project().mode, 4);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Impression"));
        const CImage& result = window->Project().resultImage;
        QVERIFY(!result.IsEmpty());
        // The preview shows the interleaved picture.
        QVERIFY(Preview()->Surface() != StartPicture().copy(0, 0, 470, 380));

        const QString pdf = Path("print.pdf");
        desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(pdf.toStdString()));
        Click(1038);  // prints, stays in "Impression"
        QCOMPARE(window->Project().mode, 4);
        QVERIFY(QFile::exists(pdf));

        // The embedded picture's size and resolution give its printed size.
        QProcess list;
        list.start("pdfimages", {"-list", pdf});
        QVERIFY(list.waitForFinished(20000));
        const QStringList lines = QString(list.readAllStandardOutput()).split('\n');
        QVERIFY2(lines.size() >= 3, "pdfimages lists no image");
        const QStringList f = lines[2].simplified().split(' ');
        const double pixelsWide = f[3].toDouble(), pixelsHigh = f[4].toDouble();
        const double ppiX = f[12].toDouble(), ppiY = f[13].toDouble();
        QCOMPARE(pixelsWide, double(result.GetWidth()));
        const PrintSettings& s = window->Settings();
        // 3D: the margin on the width, whole lenses of it.
        const double expectW = s.printWidthCm + s.printedMarginMm * 0.1;
        const double expectH = s.printHeightCm;
        // pdfimages rounds the resolution to whole pixels per inch.
        QVERIFY(std::abs(pixelsWide / ppiX * 2.54 - expectW) < 0.01 * expectW);
        QVERIFY(std::abs(pixelsHigh / ppiY * 2.54 - expectH) < 0.01 * expectH);

        // "Exporter" writes the computed picture.
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("result.bmp").toStdString()}));
        Click(1029);
        CImage exported;
        QVERIFY(LoadImageFile(Path("result.bmp").toStdString(), exported));
        QVERIFY(exported.SameContent(result));
        QCOMPARE(desktop->requests.back().filter,
                 std::string("Bmp file(*.bmp)|*.bmp|TIFF (*.tif)|*.tif;*.tiff|PNG (*.png)|*.png|"));

        // ... or, as a TIFF, the picture at the resolution asked (the default
        // printer's offered, or 720), at the print's size.
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("result.tif").toStdString()}));
        desktop->Queue(ScriptedDesktop::Answer::Number(200));
        Click(1029);
        QCOMPARE(desktop->requests.back().kind, std::string("number"));
        const double offered = std::stod(desktop->requests.back().defaultExt);
        QVERIFY(offered >= 10 && offered <= 9600);
        CImage tiff;
        QVERIFY(LoadImageFile(Path("result.tif").toStdString(), tiff));
        // At a chosen resolution the picture carries the typed margin on
        // tenths of a lens.
        const double L = double(s.lpi) * double(0.39370078f);
        const double deviceW = s.printWidthCm + std::trunc(L * s.marginMm) / L * 0.1;
        QCOMPARE(int(tiff.GetWidth()), int(std::lround(deviceW / 2.54 * 200)));
        QCOMPARE(int(tiff.GetHeight()), int(std::lround(expectH / 2.54 * 200)));
        QCOMPARE(window->Settings().printWidthCm, s.printWidthCm);  // the fields stay

        // Printing at the printer's resolution: the picture of that resolution
        // drawn one pixel per device pixel (a PDF printer at 200 dpi here).
        const QString devicePdf = Path("device.pdf");
        desktop->Queue(
            ScriptedDesktop::Answer::PrintToPdfAtDeviceResolution(devicePdf.toStdString()));
        Click(1038);
        QVERIFY(QFile::exists(devicePdf));
        QProcess deviceList;
        deviceList.start("pdfimages", {"-list", devicePdf});
        QVERIFY(deviceList.waitForFinished(20000));
        const QStringList deviceLines = QString(deviceList.readAllStandardOutput()).split('\n');
        QVERIFY2(deviceLines.size() >= 3, "pdfimages lists no image");
        const QStringList d = deviceLines[2].simplified().split(' ');
        QPrinter reference(QPrinter::HighResolution);
        reference.setOutputFormat(QPrinter::PdfFormat);
        const double deviceDpi = reference.logicalDpiX();
        QCOMPARE(d[3].toDouble(), std::round(deviceW / 2.54 * deviceDpi));
        QCOMPARE(d[12].toDouble(), deviceDpi);

        // A lens test page leaves the computed picture and its preview alone.
        const QImage shown = Preview()->Surface();
        const CImage resultPreview = window->Project().resultPreview;
        QTimer::singleShot(0, []() {
            // The parameters dialog, accepted with its defaults.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->accept();
        });
        desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(Path("test.pdf").toStdString()));
        Click(1027);
        QVERIFY(QFile::exists(Path("test.pdf")));
        QVERIFY(window->Project().resultPreview.SameContent(resultPreview));
        QCOMPARE(Preview()->Surface(), shown);
    }

    void repetitionButtonsReplaceTheViews() {
        QVERIFY(AddGeneratedViews(2));
        auto* count = Ctl<QLineEdit>(1110);
        count->selectAll();
        QTest::keyClicks(count, "3");
        Click(1109);  // "Create": scroll frames of the current view
        QCOMPARE(window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("infini2.bmp"));
        QCOMPARE(window->CurrentView(), 2);
        Click(1108);  // "Appliquer": a mosaic of every view
        QCOMPARE(window->Project().viewCount, 3);
        QCOMPARE(List()->item(0)->text(), QStringLiteral("res_infini0.bmp"));
        QCOMPARE(window->Project().views[0].sourceImage.GetWidth(), 470u);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));
    }

    // The list, the current view and the mode text follow the project when the
    // repetition buttons leave the views as they were.
    void repetitionThatKeepsTheViewsKeepsTheList() {
        QVERIFY(AddGeneratedViews(3));
        List()->setCurrentRow(1);
        auto* count = Ctl<QLineEdit>(1110);
        count->selectAll();
        QTest::keyClicks(count, "0");
        Click(1108);  // "Appliquer" with no frames: nothing to replace, and why
        QCOMPARE(window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("view2.bmp"));
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(List()->currentRow(), 1);

        count->selectAll();
        QTest::keyClicks(count, "2");
        QVERIFY(QFile::remove(Path("view1.bmp")));
        desktop->messages.clear();
        Click(1109);  // "Create" from a view whose file is gone
        QCOMPARE(desktop->messages, std::vector<std::string>{"Loading failed"});
        QCOMPARE(window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));

        // "+" then adds after the views the list shows.
        QVERIFY(WriteView(Path("more.bmp"), 320, 240, 7));
        AddViews({"more.bmp"});
        QCOMPARE(window->Project().viewCount, 4);
        QCOMPARE(List()->count(), 4);
        QCOMPARE(window->CurrentView(), 3);
        QCOMPARE(List()->item(3)->text(), QStringLiteral("more.bmp"));
    }

    // A refused computation leaves no picture to print or show.
    void refusedComputationOffersNoStalePicture() {
        QVERIFY(AddGeneratedViews(2));
        StepTo(2);
        Drag(QPoint(40, 30), QPoint(440, 350));
        StepTo(4);
        QVERIFY(!window->Project().resultImage.IsEmpty());
        Click(1039);  // back to "Calcul"
        QCOMPARE(window->Project().mode, 3);
        const QImage view = Preview()->Surface();
        auto* lpi = Ctl<QLineEdit>(1028);
        lpi->selectAll();
        QTest::keyClicks(lpi, "0");
        desktop->messages.clear();
        Click(1038);
        QCOMPARE(desktop->messages,
                 std::vector<std::string>{
                     "Les valeurs lpi, largeur et hauteur doivent être positives."});
        QVERIFY(window->Project().resultImage.IsEmpty());
        QVERIFY(window->Project().resultPreview.IsEmpty());
        const size_t asked = desktop->requests.size();
        desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(Path("stale.pdf").toStdString()));
        Click(1038);  // still refused: no printer dialog
        QCOMPARE(desktop->requests.size(), asked);
        QVERIFY(!QFile::exists(Path("stale.pdf")));
        QCOMPARE(window->Project().mode, 3);
        // The preview shows the view, no earlier result.
        QCOMPARE(Preview()->Surface(), view);
    }

    // Fixed points are taken on every pixel of the preview but its outermost
    // rows and columns, as far as the zone drag reaches.
    void fixedPointReachesTheLastColumnsButOne() {
        QVERIFY(AddGeneratedViews(1));
        StepTo(1);
        const ViewEntry& v = window->Project().views[0];
        for (int x : {467, 468}) {
            Press(QPoint(x, 378));
            Release(QPoint(x, 378));
            QCOMPARE(v.fixed_x, x);
            QCOMPARE(v.fixed_y, 378);
        }
        Press(QPoint(469, 100));
        Release(QPoint(469, 100));
        QCOMPARE(v.fixed_x, 468);
    }

    // "Auto" in "Points fixes" finds each view's fixed point on view 0's and
    // changes nothing until it is done; elsewhere it changes nothing.
    void autoAlignFindsTheFixedPointsInPointsFixes() {
        // Views cut from one textured picture at known shifts.
        CImage base(900, 700, 24);
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < 700; ++y)
            for (uint32_t x = 0; x < 900 * 3; ++x) {
                seed = seed * 1103515245u + 12345u;
                base.Row(y)[x] = static_cast<uint8_t>((x / 3 * 5 + y * 3 + (seed >> 24)) & 0xff);
            }
        QStringList names;
        const int shifts[3][2] = {{0, 0}, {24, -10}, {-30, 14}};
        for (int i = 0; i < 3; ++i) {
            CImage view;
            QVERIFY(view.CopySubImage(base, 100 + shifts[i][0], 100 + shifts[i][1],
                                      100 + shifts[i][0] + 640, 100 + shifts[i][1] + 480));
            const QString name = QStringLiteral("shifted%1.bmp").arg(i);
            QVERIFY(view.Save(Path(name).toStdString()));
            names << name;
        }
        AddViews(names);
        const int before = window->Project().views[1].fixed_x;
        Click(1130);
        QCOMPARE(window->Project().views[1].fixed_x, before);
        StepTo(1);
        Click(1130);
        // 640 picture pixels across 470 preview pixels.
        const double scale = 470.0 / 640.0;
        for (int i = 1; i < 3; ++i) {
            const ViewEntry& v = window->Project().views[static_cast<size_t>(i)];
            QCOMPARE(v.fixed_x, static_cast<int>(std::lround(235 - shifts[i][0] * scale)));
            QCOMPARE(v.fixed_y, static_cast<int>(std::lround(190 - shifts[i][1] * scale)));
        }
        QVERIFY(window->StatusText().find("2 of 2 views aligned") != std::string::npos);
    }

    // A fixed-size window with a minimize box.
    void windowHasAMinimizeBoxAndAFixedSize() {
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->size(), window->maximumSize());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
