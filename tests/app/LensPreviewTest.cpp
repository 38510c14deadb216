// "Lentille" in "Impression": the computed print through the lens sheet, in
// its window beside the main window, driven as a user drives it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <set>

#include "LensModel.h"
#include "LensPreviewPanel.h"
#include "MainWindow.h"
#include "ScriptedDesktop.h"
#include "WindowUnderTest.h"

using namespace pelorin;

namespace {

// One colour per view, in project order; the angle test expects view j's colour at slider value
// -150 + 150 * j.
const uint32_t kViewColours[] = {0xE01010, 0x10C020, 0x2040F0};

}  // namespace

// init opens a fresh main window and cleanup closes it, so each test slot builds and loads its own
// project.
class LensPreviewTest : public QObject, public test::WindowUnderTest<MainWindow> {
    Q_OBJECT

  private:
    // Gives null until the "Lentille" button, control 1140, has opened the panel;
    // opensOnlyOnAComputedPrint relies on that null.
    LensPreviewPanel* Panel() const { return window->findChild<LensPreviewPanel*>("lensPreview"); }
    template <class T>
    T* PanelControl(const char* name) const {
        // Precondition: the panel exists; a missing named control stops the run through qFatal
        // instead of being dereferenced.
        T* control = Panel()->findChild<T*>(name);
        if (!control)
            qFatal("no %s", name);
        return control;
    }
    // The colour the view shows at (x, y) as 0x00RRGGBB.
    uint32_t Seen(int x, int y) const { return Panel()->View().pixel(x, y) & 0xFFFFFFu; }
    // Sets the text, then emits editingFinished as the field does when the user is done, so the
    // panel takes the value without any key events.
    void Type(const char* field, const QString& text) {
        auto* edit = PanelControl<QLineEdit>(field);
        edit->setText(text);
        emit edit->editingFinished();
    }

    // A project of three solid views saved in "Impression", loaded as
    // "Charger" loads it: the window computes the print on the way.
    void LoadComputedProject() {
        // Writes a project already in "Impression" (mode 4) with a 470 x 380 zone, an 8 x 5 cm
        // print, 40 lpi and flip; loading it must compute the print.
        std::ofstream pip(Path("solid.pip").toStdString());
        pip << "Title: solid\nsub 0 0 470 380\nmode 4\ndim 8.000000 5.000000\nlens 40.000000\n"
               "flip 1\n";
        // Each view is a solid 235 x 190 picture with no shift, turn or zoom, and its fixed point
        // at (235, 190).
        for (int j = 0; j < 3; ++j) {
            const QString view = Path(QString("v%1.bmp").arg(j));
            QVERIFY(CImage(235, 190, 24, kViewColours[j]).Save(view.toStdString()));
            pip << "name " << view.toStdString()
                << "\nposx 0 0 0 0 0\nposy 0 0 0 0 0\nangle 0 0 0 0 0\n"
                   "zoom 1 1 1 1 1\nfixed_x 235\nfixed_y 190\n";
        }
        pip.close();
        // The panel opens only on a computed print, so loading must end in mode 4 with a non-empty
        // result image.
        window->LoadProjectFrom(Path("solid.pip").toStdString());
        QCOMPARE(window->Project().mode, 4);
        QVERIFY(!window->Project().resultImage.IsEmpty());
    }

  private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() { Close(); }

    void opensOnlyOnAComputedPrint() {
        Click(1140);
        QVERIFY(!Panel());
        QCOMPARE(qobject_cast<QPushButton*>(window->Control(1140))->text(),
                 QStringLiteral("Lentille"));
    }

    void showsTheViewsInOrderAcrossTheAngle() {
        LoadComputedProject();
        Click(1140);
        QVERIFY(Panel() && Panel()->isVisible());
        // The panel sits beside the main window: its left edge is at or past the window frame's
        // right edge.
        QVERIFY(Panel()->x() >= window->frameGeometry().right());
        const QImage& view = Panel()->View();
        // The print's proportions: 8 cm and a 5 mm margin by 5 cm.
        QCOMPARE(view.width(), 470);
        // The width holds 8 cm plus the 0.5 cm margin, so 470 * 5 / 8.5 gives about 276.5 pixels
        // high, within two pixels.
        QVERIFY(std::abs(view.height() - 470 * 5.0 / 8.5) <= 2);
        // The slider counts tenths of a degree: -150..150 is ±15°, and it is left at 150, so
        // Angle() reads 15.0.
        auto* slider = PanelControl<QSlider>("lensAngle");
        QCOMPARE(slider->minimum(), -150);
        QCOMPARE(slider->maximum(), 150);
        // Left of the lens's viewing angle, the middle, the right.
        const int x = view.width() * 2 / 3, y = view.height() / 2;
        for (int j = 0; j < 3; ++j) {
            // The loop sets -150, 0 and 150 for views 0, 1 and 2.
            slider->setValue(-150 + j * 150);
            QCOMPARE(Seen(x, y), kViewColours[j]);
        }
        QCOMPARE(Panel()->Angle(), 15.0);
        QVERIFY(PanelControl<QLabel>("lensStatus")->text().isEmpty());
    }

    void aMismatchedSheetShowsBandsAndBadFieldsSayWhy() {
        LoadComputedProject();
        Click(1140);
        Panel()->SetAngle(0.0);
        // The comma is taken as a decimal point; a 40.6 pitch against the print's 40 lpi makes the
        // views drift, so one row shows three or more colours.
        Type("lensTrueLpi", "40,6");
        QCOMPARE(Panel()->Settings().trueLpi, 40.6);
        std::set<uint32_t> across;
        for (int x = 60; x < Panel()->View().width() - 2; x += 4)
            across.insert(Seen(x, Panel()->View().height() / 2));
        QVERIFY(across.size() >= 3);
        QVERIFY(PanelControl<QLabel>("lensStatus")->text().startsWith("Dérive"));

        // A zero pitch and a negative viewing angle are each refused with their own message in the
        // view label.
        Type("lensTrueLpi", "0");
        QCOMPARE(PanelControl<QLabel>("lensView")->text(), QString::fromUtf8(kTruePitchMessage));
        Type("lensTrueLpi", "40");
        Type("lensViewAngle", "-3");
        QCOMPARE(PanelControl<QLabel>("lensView")->text(), QString::fromUtf8(kViewAngleMessage));
        Type("lensViewAngle", "20");
        // A 20° viewing angle narrows the slider to ±10°, that is 100 tenths.
        QCOMPARE(PanelControl<QSlider>("lensAngle")->maximum(), 100);
        QVERIFY(!Panel()->View().isNull());
    }

    void returnInAFieldTakesItAndStartsNothing() {
        LoadComputedProject();
        Click(1140);
        // Real key events reach the field only once the panel is exposed and can take focus.
        QVERIFY(QTest::qWaitForWindowExposed(Panel()));
        // As a user types: the field's text replaced, then Return.
        const struct {
            const char* field;
            const char* text;
        } typed[] = {{"lensTrueLpi", "40.2"}, {"lensViewAngle", "24"}, {"lensSpread", "0.1"}};
        for (const auto& t : typed) {
            auto* edit = PanelControl<QLineEdit>(t.field);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, t.text);
            QTest::keyClick(edit, Qt::Key_Return);
            // Return must be taken by the field and must not press a default button that starts
            // playing.
            QVERIFY2(!Panel()->Playing(), t.field);
            QVERIFY(Panel()->isVisible());
        }
        QCOMPARE(Panel()->Settings().trueLpi, 40.2);
        QCOMPARE(Panel()->Settings().viewAngleDeg, 24.0);
        QCOMPARE(Panel()->Settings().spread, 0.1);
    }

    void playSweepsAndTheSweepIsSavedAsAGif() {
        LoadComputedProject();
        Click(1140);
        // The sweep starts at -15°, the left end, and must climb past -14° before it is stopped.
        Panel()->SetAngle(-15.0);
        auto* play = PanelControl<QPushButton>("lensPlay");
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(Panel()->Playing());
        QTRY_VERIFY(Panel()->Angle() > -14.0);
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(!Panel()->Playing());

        // The scripted desktop answers the save dialog with sweep.gif; the file must begin with
        // the six-byte GIF89a signature.
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("sweep.gif").toStdString()}));
        QTest::mouseClick(PanelControl<QPushButton>("lensExport"), Qt::LeftButton);
        QFile gif(Path("sweep.gif"));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        QCOMPARE(gif.read(6), QByteArray("GIF89a"));
    }
};

QTEST_MAIN(LensPreviewTest)
#include "LensPreviewTest.moc"
