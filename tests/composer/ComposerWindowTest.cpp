// The composer window driven as a user drives it: controls found by id,
// mouse events on the view in its own pixels, dialogs answered by a scripted
// desktop.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "ColourSwatch.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "DriverTable.h"
#include "ImageFile.h"
#include "PrintProject.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"
#include "VideoSources.h"
#include "WorkFolder.h"

using namespace pelorin;

namespace {

// A photograph-like picture: a gradient with a bright disc whose place depends
// on seed, and a flat blue band along the top (for the magic wand).
bool WritePhoto(const QString& path, int width, int height, int seed) {
    CImage img(width, height, 24);
    const int cx = width / 3 + seed * 17, cy = height / 2 + seed * 5;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = img.Row(y);
        for (int x = 0; x < width; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool disc = d2 < (height / 6) * (height / 6);
            const bool band = y < height / 5;
            row[3 * x + 0] = band ? 200 : disc ? 40 : static_cast<uint8_t>(255 * y / height);
            row[3 * x + 1] = band   ? 60
                             : disc ? 220
                                    : static_cast<uint8_t>((x * 3 + seed * 40) & 0xff);
            row[3 * x + 2] = band ? 30 : disc ? 250 : static_cast<uint8_t>(255 * x / width);
        }
    }
    return img.Save(path.toStdString());
}

}  // namespace

class ComposerWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    PrintProject m_project;
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<ComposerWindow> m_window;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    template <class T>
    T* Ctl(int id) const {
        T* control = qobject_cast<T*>(m_window->Control(id));
        if (!control)
            qFatal("no control %d", id);
        return control;
    }
    void Click(int id) { QTest::mouseClick(Ctl<QAbstractButton>(id), Qt::LeftButton); }
    QListWidget* List() const { return Ctl<QListWidget>(1059); }
    ComposerView& View() const { return m_window->View(); }

    void AddFiles(const QStringList& names) {
        std::vector<std::string> paths;
        for (const QString& n : names)
            paths.push_back(Path(n).toStdString());
        m_desktop->Queue(ScriptedDesktop::Answer::Files(paths));
        Click(1068);
    }
    void AddPhotos(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo%1.bmp").arg(i);
            QVERIFY(WritePhoto(Path(name), 400, 300, i));
            names << name;
        }
        AddFiles(names);
    }
    // A project listing count pictures, as a sequence layer reads it.
    QString WriteSequence(int count) {
        QString text = QStringLiteral("Title: seq\n");
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("frame%1.bmp").arg(i);
            WritePhoto(Path(name), 200, 200, i);
            text += QStringLiteral("name %1\n").arg(Path(name));
        }
        QFile f(Path("seq.pip"));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return QStringLiteral("seq.pip");
    }

    // Mouse events straight to the view, buttons held as given.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), View().mapToGlobal(QPointF(p)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&View(), &e);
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
    TexelPicture Texels(int layer) { return *m_window->Layers().GetLayer(layer)->Pixels(); }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_desktop = std::make_unique<ScriptedDesktop>();
        m_window = std::make_unique<ComposerWindow>(nullptr, m_project);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_desktop.reset();
    }

    void opensInItsInitialState() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Interface 3D"));
        QVERIFY(m_desktop->messages.empty());
        for (int id : {1096, 1097, 1078, 1083, 1090})
            QCOMPARE(Ctl<QSlider>(id)->value(), 50);
        for (int id : {1060, 1106, 1102, 1103, 1107}) {
            QCOMPARE(Ctl<QSlider>(id)->value(), 0);
            QCOMPARE(Ctl<QSlider>(id)->maximum(), 100);
        }
        QCOMPARE(Ctl<QComboBox>(1073)->count(), 11);
        QCOMPARE(Ctl<QComboBox>(1073)->currentText(), QStringLiteral("Arial"));
        QCOMPARE(m_window->FontName(), std::string("Arial"));
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("10"));
        QCOMPARE(Ctl<QLineEdit>(1077)->text(), QStringLiteral("10"));
        QVERIFY(Ctl<QRadioButton>(1099)->isChecked() && !Ctl<QRadioButton>(1101)->isChecked());
        QCOMPARE(m_window->ViewMode(), int(VIEW_IMAGE));
        QCOMPARE(View().Mode(), int(VIEW_IMAGE));
        QCOMPARE(m_window->Tool(), int(TOOL_NONE));
        QCOMPARE(m_window->SelectedLayer(), -1);
        QVERIFY(!m_window->SequenceMode());
        QCOMPARE(m_window->PenSwatch().GetColour(), QColor(Qt::black));
        QCOMPARE(m_window->BackgroundSwatch().GetColour(), QColor(Qt::white));
        QCOMPARE(m_window->PenPreview().GetColour(), QColor(Qt::white));
        QCOMPARE(m_window->PenPreview().GetPenColour(), QColor(Qt::black));
        // Pen size 50 is half the pen preview's width.
        QCOMPARE(m_window->PenPreview().GetPenSize(), m_window->PenPreview().Width() / 2);
        Ctl<QSlider>(1090)->setValue(100);
        QCOMPARE(m_window->PenPreview().GetPenSize(), m_window->PenPreview().Width());
        // The view covers the frame of control 1057.
        QVERIFY(m_window->Control(1057)->geometry().contains(View().geometry()));
    }

    void addsPhotographsAndASequence() {
        AddPhotos(2);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("photo1.bmp"));
        QCOMPARE(m_window->SelectedLayer(), 1);
        QCOMPARE(m_window->Layers().GetLayer(1)->tolerance[0], 10);

        AddFiles({WriteSequence(10)});
        QCOMPARE(List()->count(), 3);
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("10"));
        QCOMPARE(m_window->ImageCount(), 10);
        QVERIFY(m_window->SequenceMode());
        // The preview slider shows frame k over the band of view k.
        const TexelPicture frame0 = Texels(2);
        for (int position : {0, 10, 11, 20, 55, 91, 100, 3}) {
            Ctl<QSlider>(1078)->setValue(position);
            const int frame = position == 0 ? 0 : (position - 1) / 10;
            QCOMPARE(m_window->ShownFrame(), frame);
            QCOMPARE(Texels(2) == frame0, frame == 0);
            QCOMPARE(View().PreviewPosition(), float(frame * 10 * 0.1 - 5));
        }
        // A file that cannot be read is skipped; the others are added.
        QFile(Path("broken.bmp")).open(QIODevice::WriteOnly);
        AddFiles({"broken.bmp", "photo0.bmp"});
        QCOMPARE(List()->count(), 4);
        QVERIFY(!m_desktop->messages.empty());
    }

    void removeRefusedForAClonedLayerAndRemoveAllTakesBoth() {
        AddPhotos(1);
        Click(1108);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("clone0"));
        List()->setCurrentRow(0);
        Click(1069);
        QCOMPARE(m_desktop->messages.back(),
                 std::string("Effacer d'abord les clônes de cette image"));
        QCOMPARE(m_window->Layers().Count(), 2);
        Click(1088);
        QCOMPARE(m_window->Layers().Count(), 0);
        QCOMPARE(List()->count(), 0);
        QCOMPARE(m_window->SelectedLayer(), -1);
    }

    void withoutASelectionTheToolsChangeNothing() {
        AddPhotos(1);
        const TexelPicture before = Texels(0);
        Click(1069);  // the last layer goes: nothing is selected
        QCOMPARE(m_window->SelectedLayer(), -1);
        AddPhotos(1);
        List()->setCurrentRow(-1);
        QCOMPARE(m_window->SelectedLayer(), -1);
        for (int id : {1080, 1082, 1079, 1064, 1065, 1092, 1100, 1098, 1108})
            Click(id);
        for (int id : {1096, 1097, 1106})
            Ctl<QSlider>(id)->setValue(80);
        QVERIFY(Texels(0) == before);
        QCOMPARE(m_window->Layers().Count(), 1);
        QCOMPARE(m_window->Layers().GetLayer(0)->brightness, 50.0f);
        QCOMPARE(m_window->Layers().GetLayer(0)->transparency, 0);
        QVERIFY(m_desktop->requests.empty() || m_desktop->requests.back().kind != "save");
    }

    void penStrokeUndoneTwiceAndPickTakesTheColour() {
        AddPhotos(1);
        const TexelPicture before = Texels(0);
        m_desktop->Queue(ScriptedDesktop::Answer::Colour(0xff0000));
        QTest::mouseClick(m_window->Control(1058), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_window->PenPreview().GetPenColour(), QColor(255, 0, 0));
        Click(1089);
        QCOMPARE(m_window->Tool(), int(TOOL_PEN));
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
        const Rgba t = before.Get(256, 256);
        QCOMPARE(m_window->PenSwatch().GetColour(), QColor(t[0], t[1], t[2]));
        QCOMPARE(m_window->Tool(), int(TOOL_NONE));
    }

    void penDoubleClickPaintsOnceThenSelects() {
        AddPhotos(1);
        const TexelPicture before = Texels(0);
        Ctl<QSlider>(1060)->setValue(10);
        Click(1089);
        // In the blue band at the top of the picture.
        const QPoint p = AreaPoint(300, 150);
        DoubleClick(p);
        QVERIFY(!(Texels(0) == before));
        QCOMPARE(m_window->Tool(), int(TOOL_TOLERANCE));
        QCOMPARE(m_window->Layers().GetLayer(0)->tolerance[0], 25);
        const SelectionMask& mask = View().Tools().mask;
        int selected = 0;
        for (int row = 0; row < 512; ++row)
            for (int col = 0; col < 512; ++col)
                selected += mask.IsSelected(row, col);
        QVERIFY(selected > 1000);
        // The wheel now changes the tolerance, shown on its slider.
        Wheel(120);
        QCOMPARE(m_window->ToleranceSetting(), 11);
        QCOMPARE(Ctl<QSlider>(1060)->value(), 11);
        // "Rem" clears the selection to transparent; undo brings it back.
        const TexelPicture beforeRemove = Texels(0);
        Click(1082);
        QCOMPARE(int(Texels(0).Get(512 - 150, 300)[3]), 0);
        Click(1064);
        QVERIFY(Texels(0) == beforeRemove);
    }

    void rightDragPansAndWheelZoomsFromAnyView() {
        AddPhotos(1);
        Click(1089);
        Wheel(120);
        Wheel(120);
        QCOMPARE(View().Tools().view.imageZoom, 1.1f);
        Move(QPoint(100, 100), Qt::NoButton);
        Press(QPoint(100, 100), Qt::RightButton);
        QCOMPARE(m_window->Tool(), int(TOOL_PAN));
        Move(QPoint(122, 89), Qt::RightButton);
        Release(QPoint(122, 89), Qt::RightButton);
        QCOMPARE(m_window->Tool(), int(TOOL_PEN));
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
        AddPhotos(2);
        Ctl<QLineEdit>(1075)->setText(QStringLiteral("Bonjour tout"));
        Click(1072);
        QCOMPARE(List()->count(), 3);
        Click(1101);
        QCOMPARE(m_window->CameraChoice(), 1);
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("14.5"));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("6"));
        m_window->Layers().GetLayer(1)->position = {40.0f, 150.0f, 12.0f};
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("scene.hsl").toStdString()}));
        Click(1094);
        QVERIFY(QFile::exists(Path("scene.hsl")));

        Click(1088);
        Click(1099);
        Ctl<QLineEdit>(1077)->setText(QStringLiteral("10"));
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("10"));
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("scene.hsl").toStdString()}));
        Click(1093);
        QCOMPARE(List()->count(), 3);
        QCOMPARE(List()->item(2)->text(), QStringLiteral("Bonjour tout"));
        QCOMPARE(m_window->CameraChoice(), 1);
        QVERIFY(Ctl<QRadioButton>(1101)->isChecked());
        QCOMPARE(m_window->ViewAngle(), 14.5f);
        QCOMPARE(Ctl<QLineEdit>(1076)->text(), QStringLiteral("6"));
        QCOMPARE(m_window->Layers().GetLayer(1)->position[1], 150.0f);
        QCOMPARE(m_window->Layers().GetLayer(2)->text, std::string("Bonjour tout"));
    }

    void calculateWritesTheViewsAndTheProject() {
        AddPhotos(1);
        // In front of the camera.
        m_window->Layers().GetLayer(0)->position = {200.0f, 100.0f, 0.0f};
        Ctl<QLineEdit>(1076)->setText(QStringLiteral("3"));
        const std::string base = Path("out/base").toStdString();
        QDir().mkpath(Path("out"));
        m_desktop->Queue(ScriptedDesktop::Answer::Files({base}));
        QVERIFY(m_window->Calculate());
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
        QVERIFY(text.startsWith("Title: test\nsub 0 0 0 0\nmode 2\n"));
        // The window follows the view into the 3D view, at the preview camera.
        QCOMPARE(m_window->ViewMode(), int(VIEW_3D));
        QCOMPARE(View().PreviewPosition(), 0.0f);
        // Each file is the frame of its camera, and the camera turns.
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 3; ++i) {
            CImage saved, shown;
            QVERIFY(LoadImageFile(names[i].toStdString(), saved));
            QCOMPARE(int(saved.GetWidth()), View().width());
            QCOMPARE(int(saved.GetHeight()), View().height());
            View().Port().SetPreviewPosition(100.0f * i / 3);
            View().Render();
            QVERIFY(View().Port().ReadScreen(shown));
            for (uint32_t y = 0; y < saved.GetHeight(); ++y)
                QVERIFY(std::memcmp(saved.Row(y), shown.Row(y), 3 * saved.GetWidth()) == 0);
            frames.emplace_back(saved.Data(),
                                saved.Data() + saved.GetRowStride() * saved.GetHeight());
        }
        QVERIFY(frames[0] != frames[1] && frames[1] != frames[2]);
        // Cancelling the save dialog renders and writes nothing.
        QFile::remove(QString::fromStdString(ComposerWindow::ProjectPath()));
        QVERIFY(!m_window->Calculate());
        QVERIFY(!QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
    }

    void webcamFrameBecomesALayer() {
        driver_table::ResetForTesting();
        SetVideoSourcesForTesting(std::vector<VideoSourceInfo>{TestPatternSource()});
        // Nothing to grab before the camera runs.
        Click(1071);
        QCOMPARE(List()->count(), 0);
        Click(1070);
        QCOMPARE(m_window->ViewMode(), int(VIEW_WEBCAM));
        Click(1071);
        QCOMPARE(List()->count(), 1);
        QCOMPARE(List()->item(0)->text().toStdString(), WorkPath("webcam0.bmp"));
        QCOMPARE(m_window->ViewMode(), int(VIEW_IMAGE));
        QCOMPARE(m_window->SelectedLayer(), 0);
        m_window.reset();
        SetVideoSourcesForTesting(std::nullopt);
        driver_table::ResetForTesting();
    }

    void enterDoesNotEndTheComposerEscapeCancels() {
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_desktop->messages.empty());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(ComposerWindowTest)
#include "ComposerWindowTest.moc"
