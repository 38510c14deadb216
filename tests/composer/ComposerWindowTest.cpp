// The composer window driven as a user drives it: controls found by id,
// mouse events on the view in its own pixels, dialogs answered by a scripted
// desktop.
#include <GL/gl.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "ColourSwatch.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "ImageFile.h"
#include "PrintProject.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"
#include "WindowUnderTest.h"
#include "WorkFolder.h"

using namespace pelorin;

namespace {

// The composer's photographs: the views' gradient and disc, a steeper
// green ramp and a flat band along the top (for the magic wand).
constexpr test::PhotoLook kPhoto{3, true};

}  // namespace

class ComposerWindowTest : public QObject, public test::WindowUnderTest<ComposerWindow> {
    Q_OBJECT

  private:
    PrintProject m_project;

    QListWidget* List() const { return Ctl<QListWidget>(1059); }
    ComposerView& View() const { return window->View(); }

    void AddFiles(const QStringList& names) { WindowUnderTest::AddFiles(1068, names); }
    bool AddPhotos(int count) {
        return AddGeneratedViews(1068, QStringLiteral("photo"), count, 400, 300, kPhoto);
    }
    // A project listing count pictures, as a sequence layer reads it.
    QString WriteSequence(int count) {
        QString text = QStringLiteral("Title: seq\n");
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("frame%1.bmp").arg(i);
            test::WriteView(Path(name), 200, 200, i, kPhoto);
            text += QStringLiteral("name %1\n").arg(Path(name));
        }
        QFile f(Path("seq.pip"));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return QStringLiteral("seq.pip");
    }

    // Mouse events straight to the view, buttons held as given.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        test::SendMouse(View(), type, p, button, held);
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, p, b, b);
    }
    void Move(QPoint p, Qt::MouseButtons held) { Mouse(QEvent::MouseMove, p, Qt::NoButton, held); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void DoubleClick(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Press(p, b);
        Release(p, b);
        Mouse(QEvent::MouseButtonDblClick, p, b, b);
        Release(p, b);
    }
    void Wheel(int delta) {
        const QPoint p(View().width() / 2, View().height() / 2);
        QWheelEvent e(QPointF(p), View().mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &e);
    }
    // The view pixel over the image area's point (u, v).
    QPoint AreaPoint(int u, int v) const {
        return QPoint(u + (View().width() - 512) / 2, v + (View().height() - 512) / 2);
    }
    TexelPicture Texels(int layer) { return *window->Layers().GetLayer(layer)->Pixels(); }
    // The colour the view shows at view point p (the frame holds device pixels).
    QColor Shown(QPoint p) {
        const double ratio = View().devicePixelRatioF();
        const QImage frame = View().Frame();
        return frame.pixelColor(static_cast<int>(p.x() * ratio + ratio / 2),
                                static_cast<int>(p.y() * ratio + ratio / 2));
    }
    // The view point of plan point (x, y) (the plan counts y upwards).
    QPoint PlanPoint(int x, int y) const { return QPoint(x, View().height() - y); }
    // A 512 x 512 picture whose every texel differs from its neighbours:
    // red the row from the top, green the column.
    QString WriteTexelPattern() {
        CImage img(512, 512, 24);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                img.SetPixelFast(x, y,
                                 static_cast<uint32_t>(y & 255) << 16 |
                                     static_cast<uint32_t>(x & 255) << 8 | 77);
        const QString name = QStringLiteral("pattern.bmp");
        img.Save(Path(name).toStdString());
        return name;
    }
    // Runs pelorin-cli with args; its standard output.
    QByteArray RunCli(const QStringList& args) {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(PELORIN_CLI), args);
        if (!cli.waitForFinished(120000))
            qWarning("pelorin-cli did not finish");
        if (cli.exitCode() != 0)
            qWarning("%s", cli.readAllStandardError().constData());
        return cli.readAllStandardOutput();
    }
    static QByteArray FileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    void init() { QVERIFY(Open(nullptr, m_project)); }
    void cleanup() { Close(); }

    void opensInItsInitialState() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Interface 3D"));
        QVERIFY(desktop->messages.empty());
        for (int id : {1096, 1097, 1078, 1083, 1090})
            QCOMPARE(Ctl<QSlider>(id)->value(), 50);
        for (int id : {1060, 1106, 1102, 1103, 1107}) {
            QCOMPARE(Ctl<QSlider>(id)->value(), 0);
            QCOMPARE(Ctl<QSlider>(id)->maximum(), 100);
        }
        QCOMPARE(Ctl<QComboBox>(1073)->count(), 11);
        QCOMPARE(Ctl<QComboBox>(1073)->currentText(), QStringLiteral("Arial"));
        QCOMPARE(window->FontName(), std::string("Arial"));
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("10"));
        QCOMPARE(Ctl<QLineEdit>(1077)->text(), QStringLiteral("10"));
        QVERIFY(Ctl<QRadioButton>(1099)->isChecked() && !Ctl<QRadioButton>(1101)->isChecked());
        QCOMPARE(window->ViewMode(), int(VIEW_IMAGE));
        QCOMPARE(View().Mode(), int(VIEW_IMAGE));
        QCOMPARE(window->Tool(), int(TOOL_NONE));
        QCOMPARE(window->SelectedLayer(), -1);
        QVERIFY(!window->SequenceMode());
        QCOMPARE(window->PenSwatch().GetColour(), QColor(Qt::black));
        QCOMPARE(window->BackgroundSwatch().GetColour(), QColor(Qt::white));
        QCOMPARE(window->PenPreview().GetColour(), QColor(Qt::white));
        QCOMPARE(window->PenPreview().GetPenColour(), QColor(Qt::black));
        // Pen size 50 is half the pen preview's width.
        QCOMPARE(window->PenPreview().GetPenSize(), window->PenPreview().Width() / 2);
        Ctl<QSlider>(1090)->setValue(100);
        QCOMPARE(window->PenPreview().GetPenSize(), window->PenPreview().Width());
        // The view covers the frame of control 1057.
        QVERIFY(window->Control(1057)->geometry().contains(View().geometry()));
    }

    void addsPhotographsAndASequence() {
        QVERIFY(AddPhotos(2));
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("photo1.bmp"));
        QCOMPARE(window->SelectedLayer(), 1);
        QCOMPARE(window->Layers().GetLayer(1)->tolerance[0], 10);

        AddFiles({WriteSequence(10)});
        QCOMPARE(List()->count(), 3);
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("10"));
        QCOMPARE(window->ImageCount(), 10);
        QVERIFY(window->SequenceMode());
        // The preview slider shows frame k over the band of view k.
        const TexelPicture frame0 = Texels(2);
        for (int position : {0, 10, 11, 20, 55, 91, 100, 3}) {
            Ctl<QSlider>(1078)->setValue(position);
            const int frame = position == 0 ? 0 : (position - 1) / 10;
            QCOMPARE(window->ShownFrame(), frame);
            QCOMPARE(Texels(2) == frame0, frame == 0);
            QCOMPARE(View().PreviewPosition(), float(frame * 10 * 0.1 - 5));
        }
        // A file that cannot be read is skipped; the others are added.
        QFile(Path("broken.bmp")).open(QIODevice::WriteOnly);
        AddFiles({"broken.bmp", "photo0.bmp"});
        QCOMPARE(List()->count(), 4);
        QVERIFY(!desktop->messages.empty());
    }

    void removeRefusedForAClonedLayerAndRemoveAllTakesBoth() {
        QVERIFY(AddPhotos(1));
        Click(1108);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("clone0"));
        List()->setCurrentRow(0);
        Click(1069);
        QCOMPARE(desktop->messages.back(),
                 std::string("Effacer d'abord les clônes de cette image"));
        QCOMPARE(window->Layers().Count(), 2);
        desktop->Queue(ScriptedDesktop::Answer::Discard());  // the scene was never saved
        Click(1088);
        QCOMPARE(window->Layers().Count(), 0);
        QCOMPARE(List()->count(), 0);
        QCOMPARE(window->SelectedLayer(), -1);
    }

    void withoutASelectionTheToolsChangeNothing() {
        QVERIFY(AddPhotos(1));
        const TexelPicture before = Texels(0);
        Click(1069);  // the last layer goes: nothing is selected
        QCOMPARE(window->SelectedLayer(), -1);
        QVERIFY(AddPhotos(1));
        List()->setCurrentRow(-1);
        QCOMPARE(window->SelectedLayer(), -1);
        for (int id : {1080, 1082, 1079, 1064, 1065, 1092, 1100, 1098, 1108})
            Click(id);
        for (int id : {1096, 1097, 1106})
            Ctl<QSlider>(id)->setValue(80);
        QVERIFY(Texels(0) == before);
        QCOMPARE(window->Layers().Count(), 1);
        QCOMPARE(window->Layers().GetLayer(0)->brightness, 50.0f);
        QCOMPARE(window->Layers().GetLayer(0)->transparency, 0);
        QVERIFY(desktop->requests.empty() || desktop->requests.back().kind != "save");
    }

    void penStrokeUndoneTwiceAndPickTakesTheColour() {
        QVERIFY(AddPhotos(1));
        const TexelPicture before = Texels(0);
        desktop->Queue(ScriptedDesktop::Answer::Colour(0xff0000));
        QTest::mouseClick(window->Control(1058), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(window->PenPreview().GetPenColour(), QColor(255, 0, 0));
        Click(1089);
        QCOMPARE(window->Tool(), int(TOOL_PEN));
        Press(AreaPoint(200, 256));
        Move(AreaPoint(260, 256), Qt::LeftButton);
        Release(AreaPoint(260, 256));
        const TexelPicture painted = Texels(0);
        QVERIFY(!(painted == before));
        // Texel row 256 from the bottom is the area's row 256 from the top.
        const Rgba red = painted.Get(256, 260);
        QCOMPARE(int(red[0]), 255);
        QCOMPARE(int(red[1]), 0);
        Click(1064);
        QVERIFY(Texels(0) == before);
        Click(1064);
        QVERIFY(Texels(0) == before);
        // The pick tool takes the texel under the pointer and ends after one click.
        Click(1067);
        Press(AreaPoint(256, 256));
        Release(AreaPoint(256, 256));
        // Area row 256 from the top shows texel row 255 from the bottom.
        const Rgba t = before.Get(255, 256);
        QCOMPARE(window->PenSwatch().GetColour(), QColor(t[0], t[1], t[2]));
        QCOMPARE(window->Tool(), int(TOOL_NONE));
    }

    void penDoubleClickPaintsOnceThenSelects() {
        QVERIFY(AddPhotos(1));
        const TexelPicture before = Texels(0);
        Ctl<QSlider>(1060)->setValue(10);
        Click(1089);
        // In the blue band at the top of the picture.
        const QPoint p = AreaPoint(300, 150);
        DoubleClick(p);
        QVERIFY(!(Texels(0) == before));
        QCOMPARE(window->Tool(), int(TOOL_TOLERANCE));
        QCOMPARE(window->Layers().GetLayer(0)->tolerance[0], 25);
        const SelectionMask& mask = View().Tools().mask;
        int selected = 0;
        for (int row = 0; row < 512; ++row)
            for (int col = 0; col < 512; ++col)
                selected += mask.IsSelected(row, col);
        // The pen's square (the colour under the pointer) and no more.
        QVERIFY(selected > 0 && selected < 1000);
        QVERIFY(mask.IsSelected(512 - 150, 300));
        // The wheel now changes the tolerance, shown on its slider.
        Wheel(120);
        QCOMPARE(window->ToleranceSetting(), 11);
        QCOMPARE(Ctl<QSlider>(1060)->value(), 11);
        // "Rem" clears the selection to transparent; undo brings it back.
        const TexelPicture beforeRemove = Texels(0);
        Click(1082);
        QCOMPARE(int(Texels(0).Get(512 - 150, 300)[3]), 0);
        Click(1064);
        QVERIFY(Texels(0) == beforeRemove);
    }

    void rightDragPansAndWheelZoomsFromAnyView() {
        QVERIFY(AddPhotos(1));
        Click(1089);
        Wheel(120);
        Wheel(120);
        QCOMPARE(View().Tools().view.imageZoom, 1.1f);
        Move(QPoint(100, 100), Qt::NoButton);
        Press(QPoint(100, 100), Qt::RightButton);
        QCOMPARE(window->Tool(), int(TOOL_PAN));
        Move(QPoint(122, 89), Qt::RightButton);
        Release(QPoint(122, 89), Qt::RightButton);
        QCOMPARE(window->Tool(), int(TOOL_PEN));
        QCOMPARE(View().Tools().view.imagePanX, 22 / 1.1f);
        QCOMPARE(View().Tools().view.imagePanY, 11 / 1.1f);
        // A wheel turn in the plan changes the zoom the image view shows.
        Click(1062);
        const QImage zoomed = View().Frame();
        Wheel(-120);
        Wheel(-120);
        Wheel(-120);
        Click(1061);
        QCOMPARE(View().Tools().view.imageZoom, 0.95f);
        QVERIFY(View().Frame() != zoomed);
    }

    void sceneSavedAndLoadedWithItsSettings() {
        QVERIFY(AddPhotos(2));
        Ctl<QLineEdit>(1075)->setText(QStringLiteral("Bonjour tout"));
        Click(1072);
        QCOMPARE(List()->count(), 3);
        Click(1101);
        QCOMPARE(window->CameraChoice(), 1);
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("14.5"));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("6"));
        window->Layers().GetLayer(1)->position = {40.0f, 150.0f, 12.0f};
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("scene.hsl").toStdString()}));
        Click(1094);
        QVERIFY(QFile::exists(Path("scene.hsl")));

        Click(1088);
        Click(1099);
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("10"));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("10"));
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("scene.hsl").toStdString()}));
        Click(1093);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("Bonjour tout"));
        QCOMPARE(window->CameraChoice(), 1);
        QVERIFY(Ctl<QRadioButton>(1101)->isChecked());
        QCOMPARE(window->ViewAngle(), 14.5f);
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("6"));
        QCOMPARE(window->Layers().GetLayer(1)->position[1], 150.0f);
        QCOMPARE(window->Layers().GetLayer(2)->text, std::string("Bonjour tout"));
    }

    void calculateWritesTheViewsAtTheirOwnSizeAndTheProject() {
        // By default the views have enough pixels for the main window's print
        // at 300 pixels per inch, in the view's proportions.
        QCOMPARE(Ctl<QLineEdit>(1116)->text(), QStringLiteral("1654 x 1310"));
        window->SetPrintSize(20.0f, 15.0f);
        QCOMPARE(Ctl<QLineEdit>(1116)->text(), QStringLiteral("2363 x 1871"));
        QVERIFY(AddPhotos(1));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("3"));
        Ctl<QLineEdit>(1116)->setText(QStringLiteral("320x240"));
        QCOMPARE(window->RenderSize(), (PixelSize{320, 240}));
        const std::string base = Path("out/base").toStdString();
        QDir().mkpath(Path("out"));
        desktop->Queue(ScriptedDesktop::Answer::Files({base}));
        QVERIFY(window->Calculate());
        QVERIFY(window->Calculated());
        QFile project(QString::fromStdString(ComposerWindow::ProjectPath()));
        QVERIFY(project.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(project.readAll());
        QStringList names;
        for (const QString& line : text.split('\n'))
            if (line.startsWith("name "))
                names << line.mid(5);
        QCOMPARE(names, QStringList({QString::fromStdString(base) + "0.bmp",
                                     QString::fromStdString(base) + "1.bmp",
                                     QString::fromStdString(base) + "2.bmp"}));
        // The print size goes back to the main window with the views.
        QVERIFY(text.startsWith("Title: test\nsub 0 0 0 0\nmode 2\ndim 20 15\n"));
        // The window follows the view into the 3D view, at the preview camera,
        // in its own size.
        QCOMPARE(window->ViewMode(), int(VIEW_3D));
        QCOMPARE(View().PreviewPosition(), 0.0f);
        QCOMPARE(View().Port().width, float(View().width()));
        QCOMPARE(View().Port().height, float(View().height()));
        // Each file has the asked size, and the camera turns.
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 3; ++i) {
            CImage saved;
            QVERIFY(LoadImageFile(names[i].toStdString(), saved));
            QCOMPARE(int(saved.GetWidth()), 320);
            QCOMPARE(int(saved.GetHeight()), 240);
            frames.emplace_back(saved.Data(),
                                saved.Data() + saved.GetRowStride() * saved.GetHeight());
        }
        QVERIFY(frames[0] != frames[1] && frames[1] != frames[2]);
        // Cancelling the save dialog renders and writes nothing.
        QFile::remove(QString::fromStdString(ComposerWindow::ProjectPath()));
        QVERIFY(!window->Calculate());
        QVERIFY(!QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
    }

    // One scene file through "Calculate" and through pelorin-cli render, both
    // with their defaults: the same views, byte for byte, the same fixed points.
    void calculateGivesWhatTheCommandLineGives() {
        QVERIFY(test::WriteView(Path("ground.bmp"), 64, 64, 3, kPhoto));
        QVERIFY(AddPhotos(2));
        window->Layers().GetLayer(0)->position = {150.0f, 140.0f, 30.0f};
        Ctl<QLineEdit>(1075)->setText(QStringLiteral("Relief"));
        Click(1072);
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("ground.bmp").toStdString()}));
        Click(1074);
        Click(1101);  // travelling: the fixed points move
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("2"));
        const QString scene = Path("parity.hsl");
        desktop->Queue(ScriptedDesktop::Answer::Files({scene.toStdString()}));
        Click(1094);
        // A fresh window reads the scene as the command line does.
        window = std::make_unique<ComposerWindow>(nullptr, m_project);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        desktop->Queue(ScriptedDesktop::Answer::Files({scene.toStdString()}));
        Click(1093);
        QCOMPARE(List()->count(), 3);
        QVERIFY(window->GroundEnabled());
        const QString windowBase = Path("window/v"), cliBase = Path("cli/v");
        QDir().mkpath(Path("window"));
        QDir().mkpath(Path("cli"));
        desktop->Queue(ScriptedDesktop::Answer::Files({windowBase.toStdString()}));
        QVERIFY(window->Calculate());
        const QByteArray out = RunCli({"render", scene, "-o", cliBase});
        QVERIFY2(out.contains("\"views\""), out.constData());
        for (int i = 0; i < 2; ++i) {
            const QByteArray a = FileBytes(windowBase + QString::number(i) + ".bmp");
            const QByteArray b = FileBytes(cliBase + QString::number(i) + ".bmp");
            QVERIFY(!a.isEmpty());
            QVERIFY2(a == b, qPrintable(QStringLiteral("view %1 differs").arg(i)));
        }
        const QByteArray project = FileBytes(QString::fromStdString(ComposerWindow::ProjectPath()));
        const QByteArray cliProject = FileBytes(cliBase + ".pip");
        auto fixedLines = [](const QByteArray& text) {
            QList<QByteArray> lines;
            for (const QByteArray& line : text.split('\n'))
                if (line.startsWith("fixed_x"))
                    lines << line.trimmed();
            return lines;
        };
        QCOMPARE(fixedLines(project).size(), 2);
        QCOMPARE(fixedLines(project), fixedLines(cliProject));
        QVERIFY(fixedLines(project)[0] != fixedLines(project)[1]);
    }

    // A run whose views cannot all be written hands nothing over.
    void calculateFailsWhenAViewCannotBeWritten() {
        QVERIFY(AddPhotos(1));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("3"));
        Ctl<QLineEdit>(1116)->setText(QStringLiteral("64 x 48"));
        QFile::remove(QString::fromStdString(ComposerWindow::ProjectPath()));
        // A missing folder: said before anything is rendered.
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("missing/v").toStdString()}));
        QVERIFY(!window->Calculate());
        QCOMPARE(desktop->messages.back(), std::string("Unable to create file"));
        QVERIFY(!QFile::exists(Path("missing")));
        // A view whose file cannot be made (a folder stands in its way).
        QDir().mkpath(Path("busy/v1.bmp"));
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("busy/v").toStdString()}));
        QVERIFY(!window->Calculate());
        QVERIFY(QString::fromStdString(desktop->messages.back()).contains("v1.bmp"));
        QVERIFY(!window->Calculated());
        QVERIFY(!QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
    }

    // What the pointer is over is what the eyedropper reads and the pen
    // paints, at any display scaling.
    void toolsWorkOnTheTexelUnderThePointer() {
        AddFiles({WriteTexelPattern()});
        const int tolerance = View().devicePixelRatioF() > 1 ? 2 : 0;
        // The view (490 pixels high) shows area rows 11 to 500. (The outermost
        // columns are left out: scaled up, their outer half blends with the
        // texture's opposite edge.)
        for (QPoint area : {QPoint(1, 20), QPoint(256, 256), QPoint(300, 211), QPoint(510, 300),
                            QPoint(5, 490), QPoint(510, 480)}) {
            Click(1067);
            const QPoint p = AreaPoint(area.x(), area.y());
            Press(p);
            Release(p);
            const QColor picked = window->PenSwatch().GetColour();
            QCOMPARE(picked, QColor(area.y() & 255, area.x() & 255, 77));
            const QColor shown = Shown(p);
            QVERIFY2(std::abs(shown.red() - picked.red()) <= tolerance &&
                         std::abs(shown.green() - picked.green()) <= tolerance,
                     qPrintable(QStringLiteral("at %1,%2 shown %3,%4 picked %5,%6")
                                    .arg(area.x())
                                    .arg(area.y())
                                    .arg(shown.red())
                                    .arg(shown.green())
                                    .arg(picked.red())
                                    .arg(picked.green())));
        }
        // The pen at the picture's right edge paints the texels there, and the
        // view shows them under the pointer.
        desktop->Queue(ScriptedDesktop::Answer::Colour(0x0000ff));
        QTest::mouseClick(window->Control(1058), Qt::LeftButton, {}, QPoint(2, 2));
        Click(1089);
        const QPoint edge = AreaPoint(510, 100);
        Press(edge);
        Release(edge);
        QCOMPARE(Texels(0).Get(511 - 100, 510), (Rgba{0, 0, 255, 255}));
        QCOMPARE(Shown(edge), QColor(0, 0, 255));
    }

    // The plan's picks reach the whole view: a bar near its top is grabbed.
    void planPicksReachTheWholeView() {
        QVERIFY(AddPhotos(2));
        const int top = View().height() - 40;
        window->Layers().GetLayer(0)->position = {60.0f, float(top), 0.0f};
        window->Layers().GetLayer(1)->position = {60.0f, 40.0f, 0.0f};
        Click(1062);
        for (int layer : {0, 1}) {
            const QPoint p = PlanPoint(80, layer == 0 ? top + 2 : 42);
            Press(p);
            Release(p);
            QCOMPARE(View().Port().pickedBar, layer);
        }
    }

    // A double-click in the plan acts on the bar under the pointer, also
    // when the pointer moved between the clicks.
    void planDoubleClickTogglesTheBarUnderThePointer() {
        QVERIFY(AddPhotos(2));
        const int y = 102;
        window->Layers().GetLayer(0)->position = {40.0f, 100.0f, 0.0f};
        // Where the pointer's mirror image (y counted from the bottom) falls.
        window->Layers().GetLayer(1)->position = {40.0f, float(View().height() - y - 2), 0.0f};
        Click(1062);
        const QPoint first = PlanPoint(60, y), second = PlanPoint(61, y);
        Press(first);
        Release(first);
        Move(second, Qt::NoButton);
        Mouse(QEvent::MouseButtonDblClick, second, Qt::LeftButton, Qt::LeftButton);
        Release(second);
        QCOMPARE(window->Layers().GetLayer(0)->handleScales, 0);
        QCOMPARE(window->Layers().GetLayer(1)->handleScales, 1);
    }

    // A removed layer gives its texture back; a clone's entry follows its
    // source's place in the list.
    void removingALayerFreesItsTextureAndRenamesClones() {
        QVERIFY(AddPhotos(2));
        Click(1108);  // a clone of layer 1
        QCOMPARE(List()->item(2)->text(), QStringLiteral("clone1"));
        const unsigned texture0 = window->Layers().GetLayer(0)->TextureId();
        QVERIFY(texture0 != 0);
        List()->setCurrentRow(0);
        Click(1069);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("clone0"));
        View().makeCurrent();
        QVERIFY(!glIsTexture(texture0));
        QVERIFY(glIsTexture(window->Layers().GetLayer(0)->TextureId()));
        View().doneCurrent();
    }

    // A new layer stands in front of the camera: the 3D view shows it at once.
    void newLayersShowInTheCameraView() {
        Click(1063);
        QImage previous = View().Frame();
        const QColor background = previous.pixelColor(previous.width() / 2, previous.height() / 2);
        for (int layers = 1; layers <= 2; ++layers) {
            if (layers == 1) {
                QVERIFY(AddPhotos(1));
            } else {
                Ctl<QLineEdit>(1075)->setText(QStringLiteral("Texte"));
                Click(1072);
            }
            const QImage frame = View().Frame();
            int covered = 0;
            for (int y = 0; y < frame.height(); y += 4)
                for (int x = 0; x < frame.width(); x += 4)
                    covered += frame.pixelColor(x, y) != background;
            QVERIFY2(covered > (frame.width() / 4) * (frame.height() / 4) / 10,
                     qPrintable(QString::number(covered)));
            // Each one shows, the text in front of the photograph too.
            QVERIFY(frame != previous);
            previous = frame;
        }
        QVERIFY(window->Layers().GetLayer(1)->position[1] <
                window->Layers().GetLayer(0)->position[1]);
    }

    // Fields that hold no acceptable value are said so and change nothing.
    void renderFieldsRefuseWhatTheyCannotTake() {
        QVERIFY(AddPhotos(1));
        const struct {
            int id;
            const char* text;
        } cases[] = {{1076, "0"},   {1076, "-3"},  {1076, "abc"},       {1076, "1001"},
                     {1077, "abc"}, {1077, "-5"},  {1077, "400"},       {1116, "0 x 0"},
                     {1116, "abc"}, {1116, "640"}, {1116, "99999 x 10"}};
        for (const auto& c : cases) {
            const size_t messages = desktop->messages.size(), requests = desktop->requests.size();
            Ctl<QLineEdit>(c.id)->setText(QString::fromUtf8(c.text));
            QCOMPARE(window->ImageCount(), 10);
            QCOMPARE(window->ViewAngle(), 10.0f);
            QCOMPARE(window->RenderSize(), (PixelSize{1654, 1310}));
            // "Calculate" says what the field wants and asks for no file.
            QVERIFY(!window->Calculate());
            QCOMPARE(desktop->messages.size(), messages + 1);
            QCOMPARE(desktop->requests.size(), requests);
            // The field shows the setting again.
            QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("10"));
            QCOMPARE(Ctl<QLineEdit>(1077)->text(), QStringLiteral("10"));
            QCOMPARE(Ctl<QLineEdit>(1116)->text(), QStringLiteral("1654 x 1310"));
        }
        // Leaving a field with a bad value says so too.
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("1O"));
        const size_t messages = desktop->messages.size();
        emit Ctl<QLineEdit>(1077)->editingFinished();
        QCOMPARE(desktop->messages.size(), messages + 1);
        QCOMPARE(Ctl<QLineEdit>(1077)->text(), QStringLiteral("10"));
        // Good values are taken as they are typed.
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("12,5"));
        QCOMPARE(window->ViewAngle(), 12.5f);
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("4"));
        QCOMPARE(window->ImageCount(), 4);
    }

    void webcamFrameBecomesALayer() {
        qputenv("PELORIN_TEST_CAMERA", "1");
        // Nothing to grab before the camera runs.
        Click(1071);
        QCOMPARE(List()->count(), 0);
        Click(1070);
        QCOMPARE(window->ViewMode(), int(VIEW_WEBCAM));
        Click(1071);
        QCOMPARE(List()->count(), 1);
        QCOMPARE(List()->item(0)->text().toStdString(), WorkPath("webcam0.bmp"));
        QCOMPARE(window->ViewMode(), int(VIEW_IMAGE));
        QCOMPARE(window->SelectedLayer(), 0);
        window.reset();
        qunsetenv("PELORIN_TEST_CAMERA");
    }

    void enterDoesNotEndTheComposerEscapeCancels() {
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(window->isVisible());
        QVERIFY(desktop->messages.empty());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(ComposerWindowTest)
#include "ComposerWindowTest.moc"
