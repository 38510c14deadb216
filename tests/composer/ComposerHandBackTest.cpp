// The main window's "3D" button: the composer runs modally; "OK" after a
// "Calculate" hands the rendered views to the main window, Cancel nothing.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ComposerView.h"
#include "ComposerWindow.h"
#include "DialogBuilder.h"
#include "MainWindow.h"
#include "PreviewWidget.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"
#include "WindowUnderTest.h"

using namespace pelorin;

// Drives the main window, whose button 1050 opens the composer modally; each case acts inside that
// modal session and then checks what the main window received.
class ComposerHandBackTest : public QObject, public test::WindowUnderTest<MainWindow> {
    Q_OBJECT

  private:
    // Runs work inside the composer once "3D" has opened it.
    void OpenComposer(std::function<void(ComposerWindow&)> work) {
        // The timer fires once the composer's modal loop, started inside the click below,
        // processes events. At that point the composer is the active modal widget.
        bool ran = false;
        // The lambda holds ran and work by reference. This is sound because the click below
        // returns only after the modal composer closes.
        QTimer::singleShot(0, this, [&] {
            auto* composer = qobject_cast<ComposerWindow*>(QApplication::activeModalWidget());
            // A failing QVERIFY here leaves only the lambda, so ran stays false and the check
            // after the click fails the case.
            QVERIFY(composer);
            work(*composer);
            ran = true;
        });
        // Every work ends by closing the composer, either through OK (1105) or reject(), so this
        // click can return.
        QTest::mouseClick(window->Control(1050), Qt::LeftButton);
        QVERIFY(ran);
    }
    static void Click(QWidget& c, int id) {
        QTest::mouseClick(FindControlAs<QAbstractButton>(c, id), Qt::LeftButton);
    }
    static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void ViewMouse(ComposerWindow& c, QEvent::Type type, QPoint p, Qt::MouseButton b,
                          Qt::MouseButtons held) {
        test::SendMouse(c.View(), type, p, b, held);
    }
    // The open-file answer is queued before button 1068 raises its dialog, so the dialog takes
    // this 300 x 200 solid photo as a new layer.
    void AddPhoto(ComposerWindow& c) {
        CImage photo(300, 200, 24, 0x3070c0);
        QVERIFY(photo.Save(Path("photo.bmp").toStdString()));
        desktop->Queue(ScriptedDesktop::Answer::Files({Path("photo.bmp").toStdString()}));
        Click(c, 1068);
    }

  private slots:
    // Removes a composer project left by an earlier case, so an old project cannot be handed back
    // to the main window.
    void init() {
        QVERIFY(Open());
        QFile::remove(QString::fromStdString(ComposerWindow::ProjectPath()));
    }
    void cleanup() { Close(); }

    // Field 1076 sets three views. Calculate (1081) asks for a base name, answered "view", which
    // gives view0.bmp to view2.bmp. OK (1105) then hands them over.
    void okLoadsTheRenderedViewsIntoSelectionZone() {
        OpenComposer([&](ComposerWindow& c) {
            AddPhoto(c);
            FindControlAs<QLineEdit>(c, 1076)->setText(QStringLiteral("3"));
            desktop->Queue(ScriptedDesktop::Answer::Files({Path("view").toStdString()}));
            Click(c, 1081);
            Click(c, 1105);
        });
        QCOMPARE(window->Project().viewCount, 3);
        // Mode 2 is the mode the composer's project text carries.
        QCOMPARE(window->Project().mode, 2);
        QCOMPARE(qobject_cast<QLabel*>(window->Control(1041))->text().trimmed(),
                 QStringLiteral("Selection zone"));
        auto* list = qobject_cast<QListWidget*>(window->Control(1031));
        QCOMPARE(list->count(), 3);
        // The project is gone, the views stay.
        QVERIFY(!QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
        for (int i = 0; i < 3; ++i)
            QVERIFY(QFile::exists(Path(QStringLiteral("view%1.bmp").arg(i))));
    }

    // The whole road: a scene of two photographs and a text, eight views, and
    // back in the main window the zone, the computation and a PDF print.
    void endToEndFromSceneToPrint() {
        // Two 480 x 360 photos: the top 120 rows are one flat colour, and below that the colour
        // changes with x * y and with the photo index i.
        for (int i = 0; i < 2; ++i) {
            CImage photo(480, 360, 24);
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 480; ++x) {
                    uint8_t* px = photo.Row(y) + 3 * x;
                    const bool sky = y < 120;
                    px[0] = sky ? 230 : uint8_t(60 + i * 80);
                    px[1] = sky ? 180 : uint8_t(120 + (x * y) % 90);
                    px[2] = sky ? 120 : uint8_t(200 - i * 100);
                }
            QVERIFY(photo.Save(Path(QStringLiteral("scene%1.bmp").arg(i)).toStdString()));
        }
        OpenComposer([&](ComposerWindow& c) {
            desktop->Queue(ScriptedDesktop::Answer::Files(
                {Path("scene0.bmp").toStdString(), Path("scene1.bmp").toStdString()}));
            Click(c, 1068);
            // Field 1075 is the text and 1072 adds it as a layer, so the two photos and the text
            // make three layers.
            FindControlAs<QLineEdit>(c, 1075)->setText(QStringLiteral("Pelorin"));
            Click(c, 1072);
            QCOMPARE(c.Layers().Count(), 3);
            // Layer 1 in the image view: the sky selected by the magic wand and
            // a stroke of the pen across the ground.
            qobject_cast<QListWidget*>(c.Control(1059))->setCurrentRow(1);
            // Slider 1060 sets the tolerance before the wand double-click.
            FindControlAs<QSlider>(c, 1060)->setValue(20);
            // The 512-pixel image area is centred vertically in the view, so (height - 512) / 2 is
            // its top and this point lies on area row 150.
            const QPoint wand((c.View().width()) / 2, (c.View().height() - 512) / 2 + 150);
            // Press, release, double-click, release is the order Qt delivers a real double-click
            // in. The left double-click switches the tool to TOOL_TOLERANCE.
            ViewMouse(c, QEvent::MouseButtonPress, wand, Qt::LeftButton, Qt::LeftButton);
            ViewMouse(c, QEvent::MouseButtonRelease, wand, Qt::LeftButton, Qt::NoButton);
            ViewMouse(c, QEvent::MouseButtonDblClick, wand, Qt::LeftButton, Qt::LeftButton);
            ViewMouse(c, QEvent::MouseButtonRelease, wand, Qt::LeftButton, Qt::NoButton);
            QCOMPARE(c.Tool(), int(TOOL_TOLERANCE));
            test::Shot(c, "composer_magic_wand");
            // Button 1089 picks the pen. The stroke below is one press at x 150, then moves every
            // 8 pixels with the left button held, up to 470.
            Click(c, 1089);
            for (int x = 150; x <= 470; x += 8) {
                const QPoint p(x, c.View().height() / 2 + 60);
                ViewMouse(c, x == 150 ? QEvent::MouseButtonPress : QEvent::MouseMove, p,
                          x == 150 ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton);
            }
            ViewMouse(c, QEvent::MouseButtonRelease, QPoint(470, 300), Qt::LeftButton,
                      Qt::NoButton);
            test::Shot(c, "composer_paint_stroke");
            // In the plan, each layer's bar (new ones stand on the camera's
            // line of sight, each nearer than the one before) goes a little
            // right, the later ones further away.
            Click(c, 1062);
            const int h = c.View().height();
            for (int i = 0; i < 3; ++i) {
                // Bar i is pressed at plan height 102 - 10i and released 50i higher. For i = 2 the
                // press is at 82 and the release at 182, and the bar ends at depth 180.
                const QPoint from(210, h - (102 - 10 * i));
                const QPoint to(215, h - (102 - 10 * i) - 50 * i);
                ViewMouse(c, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
                ViewMouse(c, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
                ViewMouse(c, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
                ViewMouse(c, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
                QCOMPARE(c.Layers().GetLayer(i)->position[0], 200.0f);
                QCOMPARE(c.Layers().GetLayer(i)->position[1], 100.0f + 40 * i);
            }
            test::Shot(c, "composer_plan");
            // Button 1063 shows the 3D view.
            Click(c, 1063);
            test::Shot(c, "composer_3d");
            FindControlAs<QLineEdit>(c, 1076)->setText(QStringLiteral("8"));
            desktop->Queue(ScriptedDesktop::Answer::Files({Path("road").toStdString()}));
            Click(c, 1081);
            test::Shot(c, "composer_after_calculate");
            Click(c, 1105);
        });
        QCOMPARE(window->Project().viewCount, 8);
        QCOMPARE(window->Project().mode, 2);
        test::Shot(*window, "main_after_composer");
        PreviewWidget& preview = window->Preview();
        // The drag over the preview marks the selection zone used by the steps that follow.
        QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(60, 40));
        QTest::mouseMove(&preview, QPoint(420, 330));
        QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(420, 330));
        // Control 1038 advances the project one stage per click: crop, then compute (mode 4), then
        // print. The PDF answer is queued before the third click.
        Click(window->Control(1038));  // cropped
        Click(window->Control(1038));  // computed
        QCOMPARE(window->Project().mode, 4);
        test::Shot(*window, "main_computed");
        const QString pdf = Path("road.pdf");
        desktop->Queue(ScriptedDesktop::Answer::PrintToPdf(pdf.toStdString()));
        Click(window->Control(1038));
        QVERIFY(QFile::exists(pdf));
        // The PDF is copied out only when PELORIN_SHOTS_DIR is set.
        if (!qEnvironmentVariableIsEmpty("PELORIN_SHOTS_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("PELORIN_SHOTS_DIR") + "/road.pdf");
        QProcess list;
        list.start("pdfimages", {"-list", pdf});
        QVERIFY(list.waitForFinished(20000));
        QVERIFY(QString(list.readAllStandardOutput()).split('\n').size() >= 3);
    }

    // Calculate writes the project file, then reject() closes the composer. The queued Discard
    // answers the question about the unsaved scene.
    void cancelLoadsNothing() {
        OpenComposer([&](ComposerWindow& c) {
            AddPhoto(c);
            FindControlAs<QLineEdit>(c, 1076)->setText(QStringLiteral("2"));
            desktop->Queue(ScriptedDesktop::Answer::Files({Path("view").toStdString()}));
            Click(c, 1081);
            desktop->Queue(ScriptedDesktop::Answer::Discard());  // the unsaved scene goes
            c.reject();
        });
        QCOMPARE(window->Project().viewCount, 0);
        QCOMPARE(window->Project().mode, 0);
        // The project that session left behind is not loaded by a later "OK"
        // without a "Calculate" of its own.
        QVERIFY(QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
        // This second session presses only OK. Since it ran no Calculate of its own, the leftover
        // project stays unloaded.
        OpenComposer([&](ComposerWindow& c) { Click(c, 1105); });
        QCOMPARE(window->Project().viewCount, 0);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot, with init and cleanup around
// each one.
QTEST_MAIN(ComposerHandBackTest)
#include "ComposerHandBackTest.moc"
