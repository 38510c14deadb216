// The composer keeps the user's work: questions before a scene with changes
// is dropped, edited layer pictures offered for saving with the scene, the
// view's background and camera height kept in the scene file, the ground a
// scene file names (and none when it names none), undo across layers, and
// the active tool shown on its button.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "ColourSwatch.h"
#include "ComposerView.h"
#include "ComposerWindow.h"
#include "PrintProject.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"
#include "WindowUnderTest.h"

using namespace pelorin;

namespace {

// A picture with a colour per column, so any misplaced texel shows.
bool WritePicture(const QString& path, int seed) {
    CImage img(400, 300, 24);
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 400; ++x)
            img.SetPixelFast(
                static_cast<int>(x), static_cast<int>(y),
                ((x * 3 + static_cast<uint32_t>(seed) * 50) & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
    return img.Save(path.toStdString());
}

QString ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

class ComposerSafetyTest : public QObject, public test::WindowUnderTest<ComposerWindow> {
    Q_OBJECT

  private:
    PrintProject m_project;

    std::string PathStd(const QString& name) const { return Path(name).toStdString(); }
    QListWidget* List() const { return Ctl<QListWidget>(1059); }
    ComposerView& View() const { return window->View(); }
    int Asked() const {
        int n = 0;
        for (const auto& r : desktop->requests)
            n += r.kind == "ask-save";
        return n;
    }

    void AddPictures(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("picture%1.bmp").arg(i);
            QVERIFY(WritePicture(Path(names.back()), i));
        }
        AddFiles(1068, names);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        test::SendMouse(View(), type, p, button, held);
    }
    // A pen stroke across the image area's row v, from u0 to u1.
    void Stroke(int u0, int u1, int v) {
        auto at = [this](int u, int vv) {
            return QPoint(u + (View().width() - 512) / 2, vv + (View().height() - 512) / 2);
        };
        Mouse(QEvent::MouseButtonPress, at(u0, v), Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, at(u1, v), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at(u1, v), Qt::LeftButton, Qt::NoButton);
    }
    TexelPicture Texels(int layer) { return *window->Layers().GetLayer(layer)->Pixels(); }
    bool Checked(int id) const { return Ctl<QAbstractButton>(id)->isChecked(); }
    void Shot(const char* name) { test::Shot(*window, name); }

  private slots:
    void init() { QVERIFY(Open(nullptr, m_project)); }
    void cleanup() { Close(); }

    void sceneWithoutAGroundLeavesNoneOfTheSceneBefore() {
        QVERIFY(WritePicture(Path("ground.bmp"), 3));
        const QString header =
            QStringLiteral("Title x\nFixedPoint 0 100\nNbImg2Calc 4\nAngle 10\n");
        QFile with(Path("with.hsl")), without(Path("without.hsl"));
        QVERIFY(with.open(QIODevice::WriteOnly) && without.open(QIODevice::WriteOnly));
        with.write((header + "Ground " + Path("ground.bmp") + "\n").toUtf8());
        without.write((header + "Ground NULL\n").toUtf8());
        with.close();
        without.close();

        window->LoadScene(PathStd("with.hsl"));
        Click(1063);
        Shot("safety-ground-loaded");
        QVERIFY(window->GroundEnabled());
        QVERIFY(View().Port().groundEnabled);
        QVERIFY(Ctl<QCheckBox>(1104)->isChecked());
        window->LoadScene(PathStd("without.hsl"));
        QVERIFY(!window->GroundEnabled());
        QVERIFY(!View().Port().groundEnabled);
        QVERIFY(!Ctl<QCheckBox>(1104)->isChecked());
        QVERIFY(View().GroundPath().empty());
        Shot("safety-ground-cleared");
        // Saved again, the scene still has no ground.
        QVERIFY(window->SaveScene(PathStd("again.hsl")));
        QVERIFY(ReadAll(Path("again.hsl")).contains(QStringLiteral("\nGround NULL\n")));
    }

    void changesAreNotDroppedWithoutAsking() {
        // An empty scene goes without a question.
        Click(1088);
        QCOMPARE(Asked(), 0);

        AddPictures(1);
        QVERIFY(window->HasUnsavedWork());
        // "-all", Escape and "Charger" ask; cancelled, everything stays.
        Click(1088);
        QCOMPARE(Asked(), 1);
        QCOMPARE(window->Layers().Count(), 1);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(Asked(), 2);
        QVERIFY(window->isVisible());
        Click(1093);
        QCOMPARE(Asked(), 3);
        QCOMPARE(window->Layers().Count(), 1);
        // "Discard" lets the scene go.
        desktop->Queue(ScriptedDesktop::Answer::Discard());
        Click(1088);
        QCOMPARE(window->Layers().Count(), 0);

        // "Save" saves the scene first; a saved scene goes without a question.
        AddPictures(1);
        desktop->Queue(ScriptedDesktop::Answer::Save());
        desktop->Queue(ScriptedDesktop::Answer::Files({PathStd("kept.hsl")}));
        Click(1088);
        QVERIFY(QFile::exists(Path("kept.hsl")));
        QCOMPARE(window->Layers().Count(), 0);
        desktop->Queue(ScriptedDesktop::Answer::Files({PathStd("kept.hsl")}));
        const int before = Asked();
        Click(1093);
        QCOMPARE(window->Layers().Count(), 1);
        QVERIFY(!window->HasUnsavedWork());
        // Moving a layer is a change again.
        window->Layers().GetLayer(0)->position[1] += 10;
        QVERIFY(window->HasUnsavedWork());
        window->Layers().GetLayer(0)->position[1] -= 10;
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(Asked(), before);
        QVERIFY(!window->isVisible());
    }

    void savingKeepsEditedPicturesBackgroundAndHeight() {
        AddPictures(1);
        Click(1089);
        Stroke(100, 200, 256);
        const TexelPicture painted = Texels(0);
        desktop->Queue(ScriptedDesktop::Answer::Colour(0x203040));
        QTest::mouseClick(window->Control(1095), Qt::LeftButton, {}, QPoint(2, 2));
        Ctl<QSlider>(1083)->setValue(80);

        desktop->Queue(ScriptedDesktop::Answer::Save());  // the edited picture
        desktop->Queue(ScriptedDesktop::Answer::Files({PathStd("painted.bmp")}));
        desktop->Queue(ScriptedDesktop::Answer::Files({PathStd("scene.hsl")}));
        Click(1094);
        QCOMPARE(Asked(), 1);
        QVERIFY(QFile::exists(Path("painted.bmp")));
        const QString text = ReadAll(Path("scene.hsl"));
        // The settings come before the first layer, where older readers skip them.
        const int settings =
            text.indexOf(QStringLiteral("\nBackground 32 48 64\nCameraHeight 80\n"));
        QVERIFY(settings > 0);
        QVERIFY(settings < text.indexOf(QStringLiteral("\nclone ")));
        QVERIFY(text.contains(QStringLiteral("name 0 ") + Path("painted.bmp")));
        QVERIFY(!window->HasUnsavedWork());

        // Another scene's settings, then the saved one again.
        Click(1088);
        QCOMPARE(Asked(), 1);
        Ctl<QSlider>(1083)->setValue(20);
        desktop->Queue(ScriptedDesktop::Answer::Files({PathStd("scene.hsl")}));
        Click(1093);
        QVERIFY(Texels(0) == painted);
        QCOMPARE(Ctl<QSlider>(1083)->value(), 80);
        QCOMPARE(View().Port().cameraHeight, 80 * 0.2f - 5);
        QCOMPARE(window->BackgroundSwatch().GetColour(), QColor(32, 48, 64));
        QCOMPARE(View().Port().backgroundColour[2], 64 / 256.0f);
        Click(1063);
        Shot("safety-reloaded-scene-3d");
    }

    void undoGoesBackAcrossLayersAndTheToolShowsOnItsButton() {
        AddPictures(2);
        const TexelPicture original0 = Texels(0), original1 = Texels(1);
        Click(1089);
        QVERIFY(Checked(1089));
        QVERIFY(!Checked(1066) && !Checked(1067));
        List()->setCurrentRow(0);
        Stroke(100, 200, 100);
        const TexelPicture once = Texels(0);
        Stroke(100, 200, 300);
        List()->setCurrentRow(1);
        Stroke(50, 150, 200);
        QVERIFY(!(Texels(1) == original1));

        Shot("safety-pen-shown");
        Click(1064);
        QVERIFY(Texels(1) == original1);
        Click(1064);
        QVERIFY(Texels(0) == once);
        QCOMPARE(List()->currentRow(), 0);  // the layer that changed is shown
        Click(1064);
        QVERIFY(Texels(0) == original0);

        // The pen stays shown while the right button pans, then the eraser
        // takes over; the pick tool shows until its one click.
        Mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        QVERIFY(Checked(1089));
        Mouse(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton, Qt::NoButton);
        Click(1066);
        QVERIFY(Checked(1066) && !Checked(1089));
        Click(1066);  // pressed again: no tool
        QCOMPARE(window->Tool(), int(TOOL_NONE));
        QVERIFY(!Checked(1066));
        Click(1067);
        QVERIFY(Checked(1067));
        Stroke(256, 256, 256);
        QCOMPARE(window->Tool(), int(TOOL_NONE));
        QVERIFY(!Checked(1067));
    }
};

QTEST_MAIN(ComposerSafetyTest)
#include "ComposerSafetyTest.moc"
