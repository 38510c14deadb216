// `pelorin FILE.pip`, `pelorin FILE.hsl`, `pelorin PICTURE...`: what the
// command line asks, and the window opening it as its own buttons would.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CommandLine.h"
#include "ComposerWindow.h"
#include "LayerList.h"
#include "MainWindow.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"
#include "WindowUnderTest.h"

using namespace pelorin;

// init opens a window through WindowUnderTest and cleanup closes it, so each slot starts from an
// empty project. desktop->messages collects what the window tells the user, and the files live in
// the fixture's temporary folder reached through Path.
class CommandLineTest : public QObject, public test::WindowUnderTest<MainWindow> {
    Q_OBJECT

  private:
    std::string File(const char* name) const { return Path(name).toStdString(); }
    // The window's list of views, fetched by its control id; the tests expect it to have one row
    // per view in the project.
    QListWidget* List() const { return qobject_cast<QListWidget*>(window->Control(1031)); }
    // A single-colour 80 x 60 24-bit picture, which is enough to be loaded as a view.
    void WriteView(const char* name, uint32_t colour) {
        QVERIFY(CImage(80, 60, 24, colour).Save(File(name)));
    }
    // Builds the parsed form directly, so the window tests do not depend on ParseCommandLine.
    static CommandLine Files(CommandLine::Files kind, std::vector<std::string> files) {
        CommandLine line;
        line.kind = kind;
        line.files = std::move(files);
        return line;
    }

  private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() { Close(); }

    // Each row gives the words after the program name, the expected action and the kind of files.
    // A bare "--" makes "-a.bmp" a picture, the extension check ignores case, a name without an
    // extension counts as a picture, and --version wins even after a file.
    void argumentsSayWhatToOpen_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("kind");
        using A = CommandLine::Action;
        using F = CommandLine::Files;
        auto row = [](const char* name, QStringList args, A action, F kind) {
            QTest::newRow(name) << args << static_cast<int>(action) << static_cast<int>(kind);
        };
        row("nothing", {}, A::kWindow, F::kNone);
        row("project", {"job.pip"}, A::kWindow, F::kProject);
        row("scene, any case", {"scene.HSL"}, A::kWindow, F::kScene);
        row("pictures", {"a.jpg", "b.png", "c"}, A::kWindow, F::kPictures);
        row("a picture named like an option", {"--", "-a.bmp"}, A::kWindow, F::kPictures);
        row("version", {"a.jpg", "--version"}, A::kVersion, F::kNone);
        row("help", {"-h"}, A::kHelp, F::kNone);
        row("unknown option", {"--frobnicate"}, A::kError, F::kNone);
        row("project among pictures", {"a.jpg", "job.pip"}, A::kError, F::kNone);
        row("two scenes", {"a.hsl", "b.hsl"}, A::kError, F::kNone);
    }
    void argumentsSayWhatToOpen() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(int, kind);
        std::vector<std::string> words;
        for (const QString& a : args)
            words.push_back(a.toStdString());
        const CommandLine line = ParseCommandLine(words);
        QCOMPARE(static_cast<int>(line.action), action);
        // The kind only matters when a window opens, and every error must carry a message.
        if (line.action == CommandLine::Action::kWindow)
            QCOMPARE(static_cast<int>(line.kind), kind);
        if (line.action == CommandLine::Action::kError)
            QVERIFY(!line.error.empty());
    }

    void picturesBecomeViewsAndAnUnreadableOneIsTold() {
        WriteView("a.bmp", 0x204060);
        WriteView("b.bmp", 0x604020);
        // The missing middle file is skipped with a single "Loading failed"; the other two become
        // views 0 and 1, and the last one loaded is selected.
        window->OpenFromCommandLine(Files(CommandLine::Files::kPictures,
                                          {File("a.bmp"), File("missing.bmp"), File("b.bmp")}));
        QCOMPARE(static_cast<int>(window->Project().views.size()), 2);
        QCOMPARE(List()->count(), 2);
        QCOMPARE(List()->item(1)->text(), QStringLiteral("b.bmp"));
        QCOMPARE(window->CurrentView(), 1);
        QCOMPARE(desktop->messages, std::vector<std::string>{"Loading failed"});
    }

    void aProjectOpensAsChargerOpensIt() {
        WriteView("a.bmp", 0x204060);
        WriteView("b.bmp", 0x604020);
        window->OpenFromCommandLine(
            Files(CommandLine::Files::kPictures, {File("a.bmp"), File("b.bmp")}));
        QVERIFY(window->Project().SaveProject(File("job.pip"), 14, 10, 62.4f, 1));
        // The first window is destroyed before the second is made, so the project is reopened only
        // from the saved .pip.
        window.reset();
        window = std::make_unique<MainWindow>();
        window->show();
        window->OpenFromCommandLine(Files(CommandLine::Files::kProject, {File("job.pip")}));
        QCOMPARE(List()->count(), 2);
        QCOMPARE(window->Project().views[0].path, File("a.bmp"));
        QVERIFY(desktop->messages.empty());
    }

    void aFileThatCannotBeReadLeavesTheWindowEmpty_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("project") << static_cast<int>(CommandLine::Files::kProject);
        QTest::newRow("scene") << static_cast<int>(CommandLine::Files::kScene);
    }
    void aFileThatCannotBeReadLeavesTheWindowEmpty() {
        QFETCH(int, kind);
        // Both a file that does not exist and a folder (the temporary directory itself) must give
        // one message, load no views and leave no modal dialog open.
        for (const std::string& path : {File("missing.pip"), dir.path().toStdString()}) {
            desktop->messages.clear();
            window->OpenFromCommandLine(Files(static_cast<CommandLine::Files>(kind), {path}));
            QCOMPARE(desktop->messages, std::vector<std::string>{"Loading failed"});
            QCOMPARE(static_cast<int>(window->Project().views.size()), 0);
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void aSceneOpensTheComposerWithItsLayers() {
        WriteView("photo.bmp", 0x3070c0);
        std::string scene = "Title " + File("scene.hsl") +
                            "\nFixedPoint 1 120\nNbImg2Calc 4\nAngle 12.000000\nGround NULL\n"
                            "clone -1\nname 0 photo.bmp\nImage 1\nvisible 1\n";
        QFile file(QString::fromStdString(File("scene.hsl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scene.data(), static_cast<qint64>(scene.size()));
        file.close();
        int layers = -1;
        int images = -1;
        // Looks at the composer once it has shown and loaded the scene.
        QTimer::singleShot(200, this, [&] {
            auto* composer = qobject_cast<ComposerWindow*>(QApplication::activeModalWidget());
            QVERIFY(composer);
            layers = composer->Layers().Count();
            images = composer->ImageCount();
            composer->reject();
        });
        window->OpenFromCommandLine(Files(CommandLine::Files::kScene, {File("scene.hsl")}));
        QCOMPARE(layers, 1);
        QCOMPARE(images, 4);
        QVERIFY(desktop->messages.empty());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each one.
QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
