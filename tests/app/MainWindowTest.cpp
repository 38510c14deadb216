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

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<MainWindow> m_window;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    template <class T>
    T* Ctl(int id) const {
        T* control = qobject_cast<T*>(m_window->Control(id));
        if (!control)
            qFatal("no control %d", id);
        return control;
    }
    void Click(int id) { QTest::mouseClick(Ctl<QAbstractButton>(id), Qt::LeftButton); }
    QListWidget* List() const { return Ctl<QListWidget>(1031); }

    // Adds views through "+" (the dialog answered with the given files).
    void AddViews(const QStringList& names) {
        std::vector<std::string> paths;
        for (const QString& n : names)
            paths.push_back(Path(n).toStdString());
        m_desktop->Queue(ScriptedDesktop::Answer::Files(paths));
        Click(1032);
    }
    void AddGeneratedViews(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("view%1.bmp").arg(i);
            QVERIFY(WriteView(Path(name), 640, 480, i));
            names << name;
        }
        AddViews(names);
    }
    void StepTo(int mode) {
        while (m_window->Project().mode < mode)
            Click(1038);
    }
    PreviewWidget* Preview() const { return &m_window->Preview(); }
    void Press(QPoint p) { QTest::mousePress(Preview(), Qt::LeftButton, {}, p); }
    void Release(QPoint p) { QTest::mouseRelease(Preview(), Qt::LeftButton, {}, p); }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        QTest::mouseMove(Preview(), to);
        Release(to);
    }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_desktop = std::make_unique<ScriptedDesktop>();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_desktop.reset();
    }

    void opensWithItsLayoutAndStartPicture() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Pelorin 1.0 "));
        QCOMPARE(Preview()->size(), QSize(470, 380));
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));
        QCOMPARE(Ctl<QLineEdit>(1028)->text(), QStringLiteral("62.4"));
        QCOMPARE(Ctl<QLineEdit>(1034)->text(), QStringLiteral("5"));
        QVERIFY(Ctl<QCheckBox>(1042)->isChecked() && Ctl<QCheckBox>(1043)->isChecked());
        QVERIFY(Ctl<QPushButton>(1050)->isEnabled());
        QCOMPARE(Preview()->Surface(), StartPicture().copy(0, 0, 470, 380));
        // Never larger than the screen, from its top-left corner.
        const QRect screen = m_window->screen()->availableGeometry();
        QVERIFY(m_window->frameGeometry().width() <= screen.width() ||
                m_window->width() <= screen.width());
    }

    void stepForwardWithoutViewsDoesNothing() {
        Click(1038);
        QCOMPARE(m_window->Project().mode, 0);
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
        QCOMPARE(m_window->Project().viewCount, 2);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(0)->text(), QStringLiteral("a.bmp"));
        QCOMPARE(List()->item(1)->text(), QStringLiteral("c.bmp"));
        QCOMPARE(m_window->CurrentView(), 1);
        QCOMPARE(m_desktop->messages, std::vector<std::string>{"Loading failed"});
        QCOMPARE(m_window->Project().views[1].path, Path("c.bmp").toStdString());
    }

    void removingTheOnlyViewShowsTheStartPicture() {
        AddGeneratedViews(1);
        QVERIFY(Preview()->Surface() != StartPicture().copy(0, 0, 470, 380));
        Click(1033);
        QCOMPARE(List()->count(), 0);
        QCOMPARE(m_window->Project().viewCount, 0);
        QCOMPARE(Preview()->Surface(), StartPicture().copy(0, 0, 470, 380));
    }

    void reorderingMovesListAndViewsTogether() {
        AddGeneratedViews(3);  // current view 2 ("view2.bmp")
        Click(1036);           // one place towards the start
        QCOMPARE(m_window->CurrentView(), 1);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("view2.bmp"));
        QCOMPARE(QString::fromStdString(m_window->Project().views[1].shortName),
                 QStringLiteral("view2.bmp"));
        Click(1035);  // and back towards the end
        QCOMPARE(m_window->CurrentView(), 2);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("view2.bmp"));
        Click(1035);  // already last: nothing
        QCOMPARE(m_window->CurrentView(), 2);
    }

    // "back" in "Chargement" has nothing to undo: every adjustment stays.
    void backInLoadingKeepsTheAdjustments() {
        AddGeneratedViews(2);
        ViewEntry& v = m_window->Project().views[1];
        v.posx = {1, 2, 3, 4, 5};
        v.angle = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        Click(1039);
        QCOMPARE(m_window->Project().mode, 0);
        QCOMPARE(v.posx, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
        QCOMPARE(v.angle, (std::array<float, 5>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    }

    void fixedPointIsThePixelUnderThePointer() {
        AddGeneratedViews(2);
        StepTo(1);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Points fixes"));
        QCOMPARE(m_window->CurrentView(), 0);
        Press(QPoint(120, 80));
        Release(QPoint(120, 80));
        const ViewEntry& v = m_window->Project().views[0];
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
        AddGeneratedViews(2);
        StepTo(2);
        Drag(QPoint(100, 100), QPoint(300, 300));
        const auto& sub = m_window->Project().sub;
        // 200 x 200 dragged; the largest 14:10 zone inside: 200 x 142.857.
        QCOMPARE(sub, (std::array<int32_t, 4>{100, 100, 300, 242}));
        QCOMPARE(m_window->Settings().printWidthCm, 14.0f);
        QCOMPARE(m_window->Settings().printHeightCm, 10.0f);
        QVERIFY(!m_window->ZoneDrag());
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
        AddGeneratedViews(2);
        StepTo(2);
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QVERIFY(!m_window->Settings().fixedHeight);
        Drag(QPoint(50, 60), QPoint(150, 160));
        QCOMPARE(m_window->Project().sub, (std::array<int32_t, 4>{50, 60, 150, 160}));
        QCOMPARE(m_window->Settings().printHeightCm, 14.0f);
        QCOMPARE(Ctl<QLineEdit>(1025)->text(), QStringLiteral("14"));
    }

    void stepForwardBeforeAnyZoneFixesBothSizesAndStays() {
        AddGeneratedViews(2);
        StepTo(2);
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QVERIFY(!Ctl<QCheckBox>(1043)->isChecked());
        auto* height = Ctl<QLineEdit>(1025);  // free: it takes what is typed
        height->selectAll();
        QTest::keyClicks(height, "8");
        Click(1038);
        QCOMPARE(m_window->Project().mode, 2);
        QVERIFY(Ctl<QCheckBox>(1042)->isChecked() && Ctl<QCheckBox>(1043)->isChecked());
        // The size at that moment is the accepted one.
        QCOMPARE(m_window->Settings().acceptedWidthCm, 14.0f);
        QCOMPARE(m_window->Settings().acceptedHeightCm, 8.0f);
    }

    void lastCheckedFixedBoxCannotBeCleared() {
        auto* width = Ctl<QCheckBox>(1042);
        auto* height = Ctl<QCheckBox>(1043);
        QTest::mouseClick(height, Qt::LeftButton);  // the width stays fixed: allowed
        QVERIFY(!height->isChecked());
        QTest::mouseClick(width, Qt::LeftButton);  // the last one: refused
        QVERIFY(width->isChecked());
        QVERIFY(m_window->Settings().fixedWidth);
        // In "Calcul" both are held.
        AddGeneratedViews(2);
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
        QCOMPARE(m_window->Settings().printWidthCm, 14.0f);
        // Free, the width follows the keyboard and the height keeps the ratio
        // only where it is not fixed itself.
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);
        QTest::mouseClick(Ctl<QCheckBox>(1042), Qt::LeftButton);  // refused: height is free
        QTest::mouseClick(Ctl<QCheckBox>(1043), Qt::LeftButton);  // height fixed again
        QTest::mouseClick(Ctl<QCheckBox>(1042), Qt::LeftButton);  // width free now
        QVERIFY(!m_window->Settings().fixedWidth);
        width->selectAll();
        QTest::keyClicks(width, "21");
        QTest::keyClick(width, Qt::Key_Return);  // taken when the typing is done
        QCOMPARE(m_window->Settings().printWidthCm, 21.0f);
        QCOMPARE(m_window->Settings().printHeightCm, 10.0f);
        QCOMPARE(width->text(), QStringLiteral("21"));
    }

    void exportInLoadingOpensNoDialog() {
        AddGeneratedViews(1);
        Click(1029);
        QVERIFY(m_desktop->requests.size() == 1);  // only the "+" dialog
        StepTo(1);
        Click(1029);  // asks, then writes nothing in "Points fixes"
        QCOMPARE(m_desktop->requests.back().kind, std::string("save"));
    }

    void projectSavedInCalculComesBackCropped() {
        AddGeneratedViews(2);
        StepTo(1);
        Press(QPoint(200, 150));
        Release(QPoint(200, 150));
        StepTo(2);
        Drag(QPoint(60, 40), QPoint(400, 340));
        StepTo(3);
        QCOMPARE(m_window->Project().mode, 3);
        const CImage cropped = m_window->Project().views[1].sourceImage;
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("p.pip").toStdString()}));
        Click(1007);
        Click(1037);  // "-all"
        QCOMPARE(m_window->Project().viewCount, 0);

        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("p.pip").toStdString()}));
        Click(1006);
        QCOMPARE(m_window->Project().mode, 3);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(m_window->CurrentView(), 0);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Calcul"));
        QVERIFY(m_window->Project().SourceOf(1)->SameContent(cropped));
    }

    void projectWithAMissingSecondViewComesBackInLoading() {
        AddGeneratedViews(2);
        QTest::mouseClick(Ctl<QRadioButton>(1045), Qt::LeftButton);  // "Flip"
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("m.pip").toStdString()}));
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
        m_desktop->messages.clear();
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("m.pip").toStdString()}));
        Click(1006);
        QCOMPARE(m_window->Project().mode, 0);
        QCOMPARE(List()->count(), 1);
        QCOMPARE(List()->currentRow(), 0);
        QCOMPARE(m_window->CurrentView(), 0);
        QCOMPARE(Ctl<QLineEdit>(1028)->text(), QStringLiteral("50"));
        QVERIFY(Ctl<QRadioButton>(1045)->isChecked());
        QCOMPARE(m_desktop->messages, std::vector<std::string>{"Loading failed"});
    }

    void fullScreenViewerCyclesThroughTheViews() {
        AddGeneratedViews(3);
        List()->setCurrentRow(1);
        QCOMPARE(m_window->CurrentView(), 1);
        std::vector<int> seen;
        QTimer::singleShot(0, [&]() {
            FullScreenViewer& viewer = m_window->Viewer();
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
        QCOMPARE(m_window->Viewer().Project().viewCount, 0);
    }

    void webcamFrameBecomesAView() {
        // The test-pattern source stands in for a camera.
        qputenv("PELORIN_TEST_CAMERA", "1");
        AddGeneratedViews(1);
        Click(1052);
        QCOMPARE(m_window->ViewMode(), 2);
        QCOMPARE(Ctl<QLabel>(1056)->text(), QStringLiteral("ON"));
        Click(1053);
        QCOMPARE(m_window->Project().viewCount, 2);
        // Named after the number of views when it was taken, listed by its whole path.
        QVERIFY(List()->item(1)->text().endsWith(QStringLiteral("/webcam1.bmp")));
        QCOMPARE(m_window->CurrentView(), 1);
        QCOMPARE(m_window->ViewMode(), 2);
        Click(1018);  // another view: the live picture ends
        QCOMPARE(m_window->ViewMode(), 0);
        QCOMPARE(Ctl<QLabel>(1056)->text(), QStringLiteral("OFF"));
        QCOMPARE(m_window->CurrentView(), 0);
    }

    void captureAfterARemovalKeepsTheFilesOfTheViewsLeft() {
        qputenv("PELORIN_TEST_CAMERA", "1");
        Click(1052);
        Click(1053);
        Click(1053);  // webcam0.bmp, webcam1.bmp
        List()->setCurrentRow(0);
        Click(1033);  // one view left: webcam1.bmp
        QCOMPARE(m_window->Project().viewCount, 1);
        Click(1052);
        Click(1053);
        // Named after the number of views, unless a view still uses that name.
        QCOMPARE(m_window->Project().viewCount, 2);
        QVERIFY(List()->item(0)->text().endsWith(QStringLiteral("/webcam1.bmp")));
        QVERIFY(List()->item(1)->text().endsWith(QStringLiteral("/webcam2.bmp")));
    }

    // The whole road: views in, fixed points, zone, computation, print to PDF
    // at the corrected physical size.
    void throughAllFiveModesToAPrintedPage() {
        AddGeneratedViews(3);
        StepTo(1);
        for (int i = 0; i < 3; ++i) {
            List()->setCurrentRow(i);
            const QPoint p(200 + 4 * i, 150 + 2 * i);  // each view's disc moved a little
            Press(p);
            Release(p);
        }
        Click(1038);  // aligned on the fixed points
        QCOMPARE(m_window->Project().views[2].posx[1], 8);
        QCOMPARE(m_window->Project().views[2].posy[1], 4);
        Drag(QPoint(40, 30), QPoint(440, 350));
        Click(1038);  // cropped
        QCOMPARE(m_window->Project().mode, 3);
        Click(1038);  // computed
        QCOMPARE(m_window->Project().mode, 4);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("   Impression"));
        const CImage& result = m_window->Project().resultImage;
        QVERIFY(!result.IsEmpty());
        // The preview shows the interleaved picture.
        QVERIFY(Preview()->Surface() != StartPicture().copy(0, 0, 470, 380));

        const QString pdf = Path("print.pdf");
        m_desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(pdf.toStdString()));
        Click(1038);  // prints, stays in "Impression"
        QCOMPARE(m_window->Project().mode, 4);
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
        const PrintSettings& s = m_window->Settings();
        // 3D: the margin on the width, whole lenses of it.
        const double expectW = s.printWidthCm + s.printedMarginMm * 0.1;
        const double expectH = s.printHeightCm;
        // pdfimages rounds the resolution to whole pixels per inch.
        QVERIFY(std::abs(pixelsWide / ppiX * 2.54 - expectW) < 0.01 * expectW);
        QVERIFY(std::abs(pixelsHigh / ppiY * 2.54 - expectH) < 0.01 * expectH);

        // "Exporter" writes the computed picture.
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("result.bmp").toStdString()}));
        Click(1029);
        CImage exported;
        QVERIFY(LoadImageFile(Path("result.bmp").toStdString(), exported));
        QVERIFY(exported.SameContent(result));
        QCOMPARE(m_desktop->requests.back().filter,
                 std::string("Bmp file(*.bmp)|*.bmp|TIFF (*.tif)|*.tif;*.tiff|PNG (*.png)|*.png|"));

        // ... or, as a TIFF, the picture at the resolution asked (the default
        // printer's offered, or 720), at the print's size.
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("result.tif").toStdString()}));
        m_desktop->Queue(ScriptedDesktop::Answer::Number(200));
        Click(1029);
        QCOMPARE(m_desktop->requests.back().kind, std::string("number"));
        const double offered = std::stod(m_desktop->requests.back().defaultExt);
        QVERIFY(offered >= 10 && offered <= 9600);
        CImage tiff;
        QVERIFY(LoadImageFile(Path("result.tif").toStdString(), tiff));
        // At a chosen resolution the picture carries the typed margin on
        // tenths of a lens.
        const double L = double(s.lpi) * double(0.39370078f);
        const double deviceW = s.printWidthCm + std::trunc(L * s.marginMm) / L * 0.1;
        QCOMPARE(int(tiff.GetWidth()), int(std::lround(deviceW / 2.54 * 200)));
        QCOMPARE(int(tiff.GetHeight()), int(std::lround(expectH / 2.54 * 200)));
        QCOMPARE(m_window->Settings().printWidthCm, s.printWidthCm);  // the fields stay

        // Printing at the printer's resolution: the picture of that resolution
        // drawn one pixel per device pixel (a PDF printer at 200 dpi here).
        const QString devicePdf = Path("device.pdf");
        m_desktop->Queue(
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
        const CImage resultPreview = m_window->Project().resultPreview;
        QTimer::singleShot(0, []() {
            // The parameters dialog, accepted with its defaults.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->accept();
        });
        m_desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(Path("test.pdf").toStdString()));
        Click(1027);
        QVERIFY(QFile::exists(Path("test.pdf")));
        QVERIFY(m_window->Project().resultPreview.SameContent(resultPreview));
        QCOMPARE(Preview()->Surface(), shown);
    }

    void repetitionButtonsReplaceTheViews() {
        AddGeneratedViews(2);
        auto* count = Ctl<QLineEdit>(1110);
        count->selectAll();
        QTest::keyClicks(count, "3");
        Click(1109);  // "Create": scroll frames of the current view
        QCOMPARE(m_window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("infini2.bmp"));
        QCOMPARE(m_window->CurrentView(), 2);
        Click(1108);  // "Appliquer": a mosaic of every view
        QCOMPARE(m_window->Project().viewCount, 3);
        QCOMPARE(List()->item(0)->text(), QStringLiteral("res_infini0.bmp"));
        QCOMPARE(m_window->Project().views[0].sourceImage.GetWidth(), 470u);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));
    }

    // The list, the current view and the mode text follow the project when the
    // repetition buttons leave the views as they were.
    void repetitionThatKeepsTheViewsKeepsTheList() {
        AddGeneratedViews(3);
        List()->setCurrentRow(1);
        auto* count = Ctl<QLineEdit>(1110);
        count->selectAll();
        QTest::keyClicks(count, "0");
        Click(1108);  // "Appliquer" with no frames: nothing to replace, and why
        QCOMPARE(m_window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("view2.bmp"));
        QCOMPARE(m_window->CurrentView(), 1);
        QCOMPARE(List()->currentRow(), 1);

        count->selectAll();
        QTest::keyClicks(count, "2");
        QVERIFY(QFile::remove(Path("view1.bmp")));
        m_desktop->messages.clear();
        Click(1109);  // "Create" from a view whose file is gone
        QCOMPARE(m_desktop->messages, std::vector<std::string>{"Loading failed"});
        QCOMPARE(m_window->Project().viewCount, 3);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(m_window->CurrentView(), 1);
        QCOMPARE(Ctl<QLabel>(1041)->text(), QStringLiteral("Chargement"));

        // "+" then adds after the views the list shows.
        QVERIFY(WriteView(Path("more.bmp"), 320, 240, 7));
        AddViews({"more.bmp"});
        QCOMPARE(m_window->Project().viewCount, 4);
        QCOMPARE(List()->count(), 4);
        QCOMPARE(m_window->CurrentView(), 3);
        QCOMPARE(List()->item(3)->text(), QStringLiteral("more.bmp"));
    }

    // A refused computation leaves no picture to print or show.
    void refusedComputationOffersNoStalePicture() {
        AddGeneratedViews(2);
        StepTo(2);
        Drag(QPoint(40, 30), QPoint(440, 350));
        StepTo(4);
        QVERIFY(!m_window->Project().resultImage.IsEmpty());
        Click(1039);  // back to "Calcul"
        QCOMPARE(m_window->Project().mode, 3);
        const QImage view = Preview()->Surface();
        auto* lpi = Ctl<QLineEdit>(1028);
        lpi->selectAll();
        QTest::keyClicks(lpi, "0");
        m_desktop->messages.clear();
        Click(1038);
        QCOMPARE(m_desktop->messages,
                 std::vector<std::string>{
                     "Les valeurs lpi, largeur et hauteur doivent être positives."});
        QVERIFY(m_window->Project().resultImage.IsEmpty());
        QVERIFY(m_window->Project().resultPreview.IsEmpty());
        const size_t asked = m_desktop->requests.size();
        m_desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(Path("stale.pdf").toStdString()));
        Click(1038);  // still refused: no printer dialog
        QCOMPARE(m_desktop->requests.size(), asked);
        QVERIFY(!QFile::exists(Path("stale.pdf")));
        QCOMPARE(m_window->Project().mode, 3);
        // The preview shows the view, no earlier result.
        QCOMPARE(Preview()->Surface(), view);
    }

    // Fixed points are taken on every pixel of the preview but its outermost
    // rows and columns, as far as the zone drag reaches.
    void fixedPointReachesTheLastColumnsButOne() {
        AddGeneratedViews(1);
        StepTo(1);
        const ViewEntry& v = m_window->Project().views[0];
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
        const int before = m_window->Project().views[1].fixed_x;
        Click(1130);
        QCOMPARE(m_window->Project().views[1].fixed_x, before);
        StepTo(1);
        Click(1130);
        // 640 picture pixels across 470 preview pixels.
        const double scale = 470.0 / 640.0;
        for (int i = 1; i < 3; ++i) {
            const ViewEntry& v = m_window->Project().views[static_cast<size_t>(i)];
            QCOMPARE(v.fixed_x, static_cast<int>(std::lround(235 - shifts[i][0] * scale)));
            QCOMPARE(v.fixed_y, static_cast<int>(std::lround(190 - shifts[i][1] * scale)));
        }
        QVERIFY(m_window->StatusText().find("2 of 2 views aligned") != std::string::npos);
    }

    // A fixed-size window with a minimize box.
    void windowHasAMinimizeBoxAndAFixedSize() {
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QCOMPARE(m_window->size(), m_window->maximumSize());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
