// The computation's progress drawn into the preview, also when the
// computation runs on a worker thread while the window waits for it.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "BusyRun.h"
#include "PreviewProgress.h"
#include "PreviewWidget.h"
#include "ScriptedDesktop.h"

using namespace pelorin;

class PreviewProgressTest : public QObject {
    Q_OBJECT

    static QRgb At(const PreviewWidget& w, int x, int y) {
        return w.Surface().pixel(x, y) & 0xffffff;
    }

  private slots:
    void drawsMessageBackgroundAndBarFromAWorker() {
        PreviewWidget preview;
        preview.Surface().fill(Qt::white);
        PreviewProgress progress(&preview);
        ScriptedDesktop desktop;
        RunWhileBusy([&]() {
            progress.BusyMessage("En train de calculer, un peu de patience...");
            progress.Caption("calcul de l'image 1", 1, 2);
            progress.Background();
            progress.Step(3, 5);
            // A message from the worker is shown by the window's thread.
            ShowUserMessage("Loading failed");
        });
        QVERIFY(!IsBusy());
        QCOMPARE(desktop.messages, std::vector<std::string>{"Loading failed"});
        const QRgb black = 0x000000, grey = 0xa0a0a0, red = 0xff3200;
        QCOMPARE(At(preview, 0, 0), black);
        QCOMPARE(At(preview, 469, 379), black);
        // Grey (50, 249) to (249, 260); the red bar from (50, 250), 10 high,
        // trunc(3 * 200 / 6) = 100 long.
        QCOMPARE(At(preview, 50, 249), grey);
        QCOMPARE(At(preview, 249, 260), grey);
        QCOMPARE(At(preview, 250, 255), black);
        QCOMPARE(At(preview, 50, 250), red);
        QCOMPARE(At(preview, 149, 259), red);
        QCOMPARE(At(preview, 150, 255), grey);
        QCOMPARE(At(preview, 100, 260), grey);
        // Yellow text on black at (50, 190), white caption at (50, 220).
        bool yellow = false, white = false;
        for (int y = 190; y < 206; ++y)
            for (int x = 50; x < 120; ++x)
                yellow = yellow || At(preview, x, y) == 0xffff00;
        for (int y = 220; y < 236; ++y)
            for (int x = 50; x < 120; ++x)
                white = white || At(preview, x, y) == 0xffffff;
        QVERIFY(yellow && white);
    }

    // While the job runs, the windows that were open take no input, but a
    // window opened meanwhile (the message box a job asks for) does.
    void busyWindowsTakeNoInputNewWindowsDo() {
        QWidget old;
        auto* oldButton = new QPushButton("old", &old);
        old.show();
        QVERIFY(QTest::qWaitForWindowExposed(&old));
        int oldClicks = 0, newClicks = 0;
        QObject::connect(oldButton, &QPushButton::clicked, [&]() { ++oldClicks; });
        std::atomic<bool> done{false};
        QTimer::singleShot(0, [&]() {
            QTest::mouseClick(oldButton, Qt::LeftButton);
            QWidget fresh;
            auto* newButton = new QPushButton("new", &fresh);
            QObject::connect(newButton, &QPushButton::clicked, [&]() { ++newClicks; });
            fresh.show();
            QTest::mouseClick(newButton, Qt::LeftButton);
            done = true;
        });
        RunWhileBusy([&]() {
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        QCOMPARE(oldClicks, 0);
        QCOMPARE(newClicks, 1);
        QTest::mouseClick(oldButton, Qt::LeftButton);
        QCOMPARE(oldClicks, 1);
    }
};

QTEST_MAIN(PreviewProgressTest)
#include "PreviewProgressTest.moc"
