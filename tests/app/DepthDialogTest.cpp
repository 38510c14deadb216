// "Profondeur" driven as a user drives it: files chosen through the desktop's
// dialog, the key depth moved with its slider, the live anaglyph looked at,
// and OK handing the views to the main window in "Selection zone".
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "DepthDialog.h"
#include "DialogBuilder.h"
#include "MainWindow.h"
#include "ScriptedDesktop.h"
#include "WindowUnderTest.h"
#include "WorkFolder.h"

using namespace pelorin;

namespace {

// A green wall with a red disc standing out in front of it (near white in
// the depth map), 400 x 300.
bool WriteScene(const QString& photoPath, const QString& depthPath, int depthWidth = 400,
                int depthHeight = 300) {
    CImage photo(400, 300, 24), depth(depthWidth, depthHeight, 8);
    auto inDisc = [](double x, double y) { return std::hypot(x - 200, y - 150) < 70; };
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 400; ++x) {
            const uint32_t stripe = (x / 6 + y / 9) % 2 ? 40 : 0;
            photo.SetPixelFast(x, y,
                               inDisc(x, y) ? (220u << 16 | (60 + stripe) << 8 | 50)
                                            : ((30 + stripe) << 16 | 160u << 8 | (90 + stripe)));
        }
    for (int y = 0; y < depthHeight; ++y)
        for (int x = 0; x < depthWidth; ++x)
            depth.SetPixelFast(x, y,
                               inDisc(x * 400.0 / depthWidth, y * 300.0 / depthHeight) ? 220 : 60);
    return photo.Save(photoPath.toStdString()) && depth.Save(depthPath.toStdString());
}

// Pixels whose red and green-blue disagree (a red or cyan fringe).
int Fringes(const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += std::abs(qRed(p) - 220) < 3 && qGreen(p) > 140 ? 1 : 0;
        }
    return count;
}

}  // namespace

class DepthDialogTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDesktop> m_desktop;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_desktop = std::make_unique<ScriptedDesktop>();
        QVERIFY(WriteScene(Path("photo.bmp"), Path("depth.bmp")));
    }
    void cleanup() { m_desktop.reset(); }

    void filesChosenGiveDefaultsAndALiveAnaglyph() {
        DepthDialog dialog(nullptr, {6, 62.4f, 14.0f});
        dialog.show();
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("photo.bmp").toStdString()}));
        QTest::mouseClick(FindControl(dialog, DepthDialog::kChoosePhoto), Qt::LeftButton);
        QVERIFY(!dialog.HasScene());
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("depth.bmp").toStdString()}));
        QTest::mouseClick(FindControl(dialog, DepthDialog::kChooseDepth), Qt::LeftButton);
        QVERIFY(dialog.HasScene());
        QVERIFY(m_desktop->messages.empty());

        // The centre lies on the disc: the disc stays in the plane of the
        // print, and 5 lens widths of 62.4 lpi at 400 pixels over 14 cm.
        QCOMPARE(dialog.Plan().views, 6);
        QCOMPARE(dialog.Plan().key, 220.0);
        QVERIFY(std::fabs(dialog.Plan().parallax - 5 * 2.54 / 62.4 * 400 / 14.0) < 1e-3);
        const QImage keyOnDisc = dialog.PreviewPicture();
        QVERIFY(!keyOnDisc.isNull());
        const int discStill = Fringes(keyOnDisc);
        test::Shot(dialog, "depth_dialog_key_disc");

        // The key on the wall: now the disc stands out, red and cyan apart.
        auto* slider = FindControlAs<QSlider>(dialog, DepthDialog::kKeySlider);
        slider->setValue(60);
        QCOMPARE(dialog.Plan().key, 60.0);
        QVERIFY(Fringes(dialog.PreviewPicture()) > discStill);
        test::Shot(dialog, "depth_dialog_key_wall");

        // Smoothed edges: the disc's edge becomes a ramp the views stretch
        // over, the settings stay.
        const QImage sharp = dialog.PreviewPicture();
        auto* smooth = FindControlAs<QLineEdit>(dialog, DepthDialog::kSmooth);
        smooth->setText("6");
        emit smooth->editingFinished();
        const uint16_t* row = dialog.Scene().field.Row(150);
        QVERIFY(row[128] < row[130] && row[130] < row[132]);  // the disc's left edge, a ramp
        QCOMPARE(dialog.Plan().key, 60.0);
        QVERIFY(dialog.PreviewPicture() != sharp);

        // Inverted, near and far change places and the key stays on the wall.
        FindControlAs<QCheckBox>(dialog, DepthDialog::kInvert)->setChecked(true);
        QCOMPARE(dialog.Plan().key, 195.0);
        QCOMPARE(slider->value(), 195);
    }

    void mapOfOtherProportionsIsRefusedAndOkWaits() {
        QVERIFY(WriteScene(Path("photo.bmp"), Path("narrow.bmp"), 300, 300));
        DepthDialog dialog(nullptr, {});
        dialog.show();
        QVERIFY(
            !dialog.SetFiles(Path("photo.bmp").toStdString(), Path("narrow.bmp").toStdString()));
        QCOMPARE(m_desktop->messages.size(), size_t{1});
        QVERIFY(QString::fromStdString(m_desktop->messages[0]).contains("proportions"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_desktop->messages.size(), size_t{2});
    }

    void okHandsTheViewsToTheMainWindowInSelectionZone() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<DepthDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(
                dialog->SetFiles(Path("photo.bmp").toStdString(), Path("depth.bmp").toStdString()));
            FindControlAs<QSlider>(*dialog, DepthDialog::kKeySlider)->setValue(60);
            test::Shot(*dialog, "depth_dialog");
            QTest::mouseClick(FindControl(*dialog, 1), Qt::LeftButton);
            ran = true;
        });
        QTest::mouseClick(window.Control(1060), Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY(m_desktop->messages.empty());
        QCOMPARE(window.Project().viewCount, 8);
        QCOMPARE(window.Project().mode, int(kModeZone));
        QCOMPARE(qobject_cast<QListWidget*>(window.Control(1031))->count(), 8);
        QCOMPARE(window.Project().views[7].path, WorkPath("profondeur7.bmp"));
        QVERIFY(QFile::exists(QString::fromStdString(WorkPath("profondeur0.bmp"))));
        QVERIFY(!QFile::exists(QString::fromStdString(WorkPath("profondeur.pip"))));
        test::Shot(window, "depth_main_window");
    }

    void cancelLeavesTheProjectAlone() {
        MainWindow window;
        window.show();
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<DepthDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QTest::mouseClick(window.Control(1060), Qt::LeftButton);
        QCOMPARE(window.Project().viewCount, 0);
        QCOMPARE(window.Project().mode, int(kModeLoading));
    }
};

QTEST_MAIN(DepthDialogTest)
#include "DepthDialogTest.moc"
