// The 2D road as a new user walks it: nothing lost by a repetition that cannot
// run or by a step back, fields that take typing, a refused computation that
// stays put, exports that say what they wrote, the mixes right after loading,
// and previews of palette pictures made from their colours.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "ImageFile.h"
#include "Repetition.h"
#include "WindowDriver.h"

using namespace pelorin;
using pelorin::test::WindowDriver;

namespace {

// Two views of the generated kind with a zone, saved in "Calcul" at 10 x 8 cm.
QByteArray CalculProject(const WindowDriver& d) {
    return QStringLiteral(
               "Title: p.pip\nsub 40 30 440 350\nmode 3\ndim 10.000000 8.000000\n"
               "lens 62.400002\nflip 1\nname %1\nfixed_x 200\nfixed_y 150\n"
               "name %2\nposx 0 3 0 0 0\nfixed_x 200\nfixed_y 150\n")
        .arg(d.Path("view0.bmp"), d.Path("view1.bmp"))
        .toUtf8();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

uint32_t Rgb(const QImage& surface, int x, int y) {
    return surface.pixel(x, y) & 0xFFFFFFu;
}

}  // namespace

class MainWindowRoadTest : public QObject {
    Q_OBJECT

  private slots:
    // "Create" and "Appliquer" that cannot run keep every view, say why, and
    // say it over the main window; frames that are made are listed by name.
    void repetitionThatCannotRunKeepsTheProject() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.Click(1011);  // view 1 shifted: its values must survive
        d.Enter(1110, "0");
        d.Click(1109);
        QCOMPARE(d.desktop->messages, std::vector<std::string>{kNoFramesMessage});
        QCOMPARE(d.Project().viewCount, 2);
        QCOMPARE(d.List()->count(), 2);
        QCOMPARE(d.List()->item(1)->text(), QStringLiteral("view1.bmp"));
        QCOMPARE(d.Project().views[1].posx[0], 1);
        QCOMPARE(d.window->CurrentView(), 1);

        // The work folder refuses a frame: a folder stands where it goes.
        const std::string blocked = ScrollFramePath(1);
        std::filesystem::remove_all(blocked);
        QVERIFY(std::filesystem::create_directory(blocked));
        d.desktop->messages.clear();
        d.Enter(1110, "3");
        d.Click(1109);
        QCOMPARE(d.desktop->messages,
                 std::vector<std::string>{"Unable to create file\n" + blocked});
        QCOMPARE(d.Project().viewCount, 2);
        QCOMPARE(d.Project().views[0].shortName, std::string("view0.bmp"));
        QCOMPARE(d.List()->count(), 2);
        // Both message boxes opened over the main window.
        QCOMPARE(d.desktop->messageOwners.size(), 2u);
        for (QWidget* owner : d.desktop->messageOwners)
            QVERIFY(owner && owner->window() == d.window.get());

        std::filesystem::remove_all(blocked);
        d.Click(1109);
        QCOMPARE(d.Project().viewCount, 3);
        QCOMPARE(d.List()->item(2)->text(), QStringLiteral("infini2.bmp"));
    }

    // Back from "Calcul" the zone is still there; back to "Points fixes" each
    // view has its own fixed point, its rotation, and the project's print size.
    void steppingBackKeepsWhatTheUserSet() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.StepTo(1);
        d.ClickPreview(QPoint(200, 150));
        d.List()->setCurrentRow(1);
        d.ClickPreview(QPoint(210, 140));
        d.Click(1016);  // view 1 turned a little in "Points fixes"
        d.Click(1038);  // aligned
        QCOMPARE(d.Project().views[1].posx[1], 10);
        d.Drag(QPoint(40, 30), QPoint(440, 350));
        const auto zone = d.Project().sub;
        d.Click(1038);
        QCOMPARE(d.Project().mode, 3);

        d.Click(1039);  // back to "Selection zone": the zone is outlined again
        QCOMPARE(d.Project().mode, 2);
        QCOMPARE(d.Project().sub, zone);
        QCOMPARE(Rgb(d.Preview()->Surface(), zone[0] - 1, (zone[1] + zone[3]) / 2), 0xFFFF00u);
        d.Click(1039);  // back to "Points fixes": each view's own point
        QCOMPARE(d.Project().mode, 1);
        const ViewEntry& v1 = d.Project().views[1];
        QCOMPARE(v1.fixed_x, 210);
        QCOMPARE(v1.fixed_y, 140);
        QCOMPARE(v1.posx[1], 0);
        QCOMPARE(v1.angle[1], 0.002f);
        d.List()->setCurrentRow(1);
        QCOMPARE(Rgb(d.Preview()->Surface(), 215, 140), 0x0003E8u);  // its cross

        // A project of 10 x 8 cm keeps its size on the way back.
        QVERIFY(WriteFile(d.Path("p.pip"), CalculProject(d)));
        d.window->LoadProjectFrom(d.Path("p.pip").toStdString());
        QCOMPARE(d.Project().mode, 3);
        d.Click(1039);
        d.Click(1039);
        QCOMPARE(d.Project().mode, 1);
        QCOMPARE(d.Ctl<QLineEdit>(1023)->text(), QStringLiteral("10"));
        QCOMPARE(d.Ctl<QLineEdit>(1025)->text(), QStringLiteral("8"));
        QCOMPARE(d.Project().views[1].posx[1], 3);
    }

    // The margin stays as typed, however often the picture is computed; the
    // whole-lens margin it carries is shown beside it and printed.
    void marginStaysAsTyped() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.StepTo(2);
        d.Drag(QPoint(40, 30), QPoint(440, 350));
        for (int round = 0; round < 3; ++round) {
            d.StepTo(4);
            QCOMPARE(d.Project().mode, 4);
            QCOMPARE(d.Settings().marginMm, 5.0f);
            QCOMPARE(d.Ctl<QLineEdit>(1034)->text(), QStringLiteral("5"));
            d.Click(1039);
        }
        d.StepTo(4);
        // 62.4 lpi: 24.567 lenses per cm, 12 whole lenses in 5 mm.
        const double lenses = d.Settings().printedMarginMm * 62.4 * 0.39370078 / 10.0;
        QVERIFY2(std::abs(lenses - 12.0) < 1e-4, qPrintable(QString::number(lenses)));
        QCOMPARE(d.Ctl<QLabel>(1121)->text(), QStringLiteral("imprimée : 4.88 mm"));
        QVERIFY(QString::fromStdString(d.window->StatusText()).contains("marge imprimée 4.88 mm"));
    }

    // Typing is never fought: the field keeps what is typed until the user
    // is done, then the value is checked; a refused one comes back as it was.
    void printSizeFieldsTakeTypingAndCheckWhenDone() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.StepTo(2);
        QVERIFY(d.Ctl<QLineEdit>(1023)->isReadOnly());  // fixed: not for typing here
        d.Drag(QPoint(40, 30), QPoint(440, 350));
        d.StepTo(3);  // both sizes held in proportion
        auto* height = d.Ctl<QLineEdit>(1025);
        QVERIFY(!height->isReadOnly());
        d.Type(1025, "");
        QCOMPARE(height->text(), QString());
        QTest::keyClicks(height, "8");
        QCOMPARE(height->text(), QStringLiteral("8"));
        QCOMPARE(d.Settings().printWidthCm, 14.0f);  // not yet: the user is typing
        QTest::keyClick(height, Qt::Key_Return);
        QCOMPARE(d.Settings().printHeightCm, 8.0f);
        QCOMPARE(d.Settings().printWidthCm, 11.2f);
        QCOMPARE(d.Ctl<QLineEdit>(1023)->text(), QStringLiteral("11.2"));
        QVERIFY(d.desktop->messages.empty());

        for (const char* refused : {"-2", "0", "abc", "20000"}) {
            d.desktop->messages.clear();
            d.Enter(1025, refused);
            QCOMPARE(d.desktop->messages.size(), 1u);
            QVERIFY(QString::fromStdString(d.desktop->messages[0]).contains("hauteur"));
            QCOMPARE(height->text(), QStringLiteral("8"));
            QCOMPARE(d.Settings().printWidthCm, 11.2f);
        }
        // A refused value also stops the step it was typed before.
        d.desktop->messages.clear();
        d.Type(1023, "-5");
        d.Click(1038);
        QCOMPARE(d.desktop->messages.size(), 1u);
        QCOMPARE(d.Project().mode, 3);
        QCOMPARE(d.Ctl<QLineEdit>(1023)->text(), QStringLiteral("11.2"));
    }

    // A refused computation stays in "Calcul" with its message and the view.
    void refusedComputationStaysInCalcul() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.StepTo(2);
        d.Drag(QPoint(40, 30), QPoint(440, 350));
        d.StepTo(3);
        const QImage view = d.Preview()->Surface();
        d.Enter(1028, "0");
        d.Click(1038);
        QCOMPARE(d.desktop->messages,
                 std::vector<std::string>{
                     "Les valeurs lpi, largeur et hauteur doivent être positives."});
        QCOMPARE(d.Project().mode, 3);
        QCOMPARE(d.Ctl<QLabel>(1041)->text(), QStringLiteral("   Calcul"));
        QVERIFY(d.Project().resultImage.IsEmpty());
        QCOMPARE(d.Preview()->Surface(), view);
        // Corrected, it goes on.
        d.Enter(1028, "62.4");
        d.Click(1038);
        QCOMPARE(d.Project().mode, 4);
    }

    // "Exporter" offers the type chosen last and says what it wrote.
    void exportRemembersTheTypeAndReports() {
        WindowDriver d;
        QVERIFY(d.AddGeneratedViews(2));
        d.StepTo(2);
        d.Drag(QPoint(40, 30), QPoint(440, 350));
        d.StepTo(4);
        const std::string tif = d.Path("r.tif").toStdString();
        d.desktop->Queue(ScriptedDesktop::Answer::Files({tif}));
        d.desktop->Queue(ScriptedDesktop::Answer::Number(100));
        d.Click(1029);
        QCOMPARE(d.desktop->requests[d.desktop->requests.size() - 2].typeIndex, 0);
        CImage written;
        QVERIFY(LoadImageFile(tif, written));
        const QString status = QString::fromStdString(d.window->StatusText());
        QVERIFY2(status.contains(QString::fromStdString(tif)), qPrintable(status));
        QVERIFY2(
            status.contains(
                QStringLiteral("%1 × %2 pixels").arg(written.GetWidth()).arg(written.GetHeight())),
            qPrintable(status));
        QVERIFY2(status.contains("100.0 ppp"), qPrintable(status));

        d.desktop->Queue(ScriptedDesktop::Answer::Cancel());
        d.Click(1029);
        QCOMPARE(d.desktop->requests.back().typeIndex, 1);  // TIFF again

        const std::string bmp = d.Path("r.bmp").toStdString();
        d.desktop->Queue(ScriptedDesktop::Answer::Files({bmp}));
        d.Click(1029);
        const CImage& result = d.Project().resultImage;
        QVERIFY(QString::fromStdString(d.window->StatusText())
                    .startsWith(QStringLiteral("Écrit : %1 (%2 × %3 pixels, ")
                                    .arg(QString::fromStdString(bmp))
                                    .arg(result.GetWidth())
                                    .arg(result.GetHeight())));
        d.desktop->Queue(ScriptedDesktop::Answer::Cancel());
        d.Click(1029);
        QCOMPARE(d.desktop->requests.back().typeIndex, 0);
    }

    // Right after loading a project, transparency and red/cyan show at once;
    // red/cyan on view 0 shows view 0 (red) against view 1 (cyan).
    void mixesActAtOnceAfterLoading() {
        WindowDriver d;
        QVERIFY(pelorin::test::WriteView(d.Path("view0.bmp"), 640, 480, 0));
        QVERIFY(pelorin::test::WriteView(d.Path("view1.bmp"), 640, 480, 3));
        QByteArray pip = CalculProject(d);
        pip.replace("mode 3", "mode 0");
        pip.replace("posx 0 3 0 0 0\n", "");  // both views placed as loaded
        QVERIFY(WriteFile(d.Path("p.pip"), pip));
        d.window->LoadProjectFrom(d.Path("p.pip").toStdString());
        QCOMPARE(d.window->CurrentView(), 1);  // view 0 never shown
        const QImage plain = d.Preview()->Surface();
        d.Click(1020);
        QVERIFY(d.Preview()->Surface() != plain);

        d.Click(1030);  // red/cyan instead
        d.List()->setCurrentRow(0);
        const QImage& shown = d.Preview()->Surface();
        const CImage& first = *d.Project().SourceOf(0);
        const CImage& second = *d.Project().SourceOf(1);
        for (QPoint p : {QPoint(100, 100), QPoint(235, 190), QPoint(400, 300)}) {
            const uint32_t s = Rgb(shown, p.x(), p.y());
            QCOMPARE(s & 0xFF0000u, first.GetPixelFast(p.x(), p.y()) & 0xFF0000u);
            QCOMPARE(s & 0x00FFFFu, second.GetPixelFast(p.x(), p.y()) & 0x00FFFFu);
        }
    }

    // A palette picture's preview is made from its colours: no false colours
    // where two colours meet, and black bars whatever palette entry 0 is.
    void palettePicturePreviewsInItsColours() {
        WindowDriver d;
        CImage picture(300, 300, 8);  // square: bars left and right
        std::vector<uint32_t> palette(256);
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = (i * 0x9E3779B1u) & 0xFFFFFFu;  // scattered colours
        palette[0] = 0xD2B48C;                           // tan
        palette[10] = 0x2040C0;
        palette[250] = 0x40C020;
        picture.SetPalette(palette);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                picture.SetPixelFast(x, y, (x / 7 + y / 7) % 2 ? 10 : 250);
        QVERIFY(picture.Save(d.Path("palette.bmp").toStdString()));
        d.AddViews({"palette.bmp"});
        const QImage& shown = d.Preview()->Surface();
        QCOMPARE(Rgb(shown, 5, 190), 0u);  // bars
        QCOMPARE(Rgb(shown, 465, 190), 0u);
        // Every pixel of the picture lies between its two colours.
        for (int y = 10; y < 370; y += 3) {
            for (int x = 50; x < 420; x += 3) {
                const uint32_t c = Rgb(shown, x, y);
                for (int shift : {0, 8, 16}) {
                    const int v = (c >> shift) & 0xFF;
                    const int a = (0x2040C0 >> shift) & 0xFF, b = (0x40C020 >> shift) & 0xFF;
                    QVERIFY2(v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1,
                             qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c, 6, 16)));
                }
            }
        }
    }
};

QTEST_MAIN(MainWindowRoadTest)
#include "MainWindowRoadTest.moc"
