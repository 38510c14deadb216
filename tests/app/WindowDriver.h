#pragma once
// Drives the main window as a user does: controls found by id, clicks, typing
// finished with Return, drags on the preview in its own pixels, dialogs
// answered by a scripted desktop.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "MainWindow.h"
#include "PreviewWidget.h"
#include "WindowUnderTest.h"

namespace pelorin::test {

// The main window under test, with the steps a user takes in it (Open
// makes the window).
struct MainWindowSteps : WindowUnderTest<MainWindow> {
    QListWidget* List() const { return Ctl<QListWidget>(1031); }
    PreviewWidget* Preview() const { return &window->Preview(); }
    PrintProject& Project() { return window->Project(); }
    const PrintSettings& Settings() { return window->Settings(); }

    // Replaces the field's text by typing, without finishing.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Ctl<QLineEdit>(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Types and presses Return: the field is done.
    void Enter(int id, const QString& text) {
        Type(id, text);
        QTest::keyClick(Ctl<QLineEdit>(id), Qt::Key_Return);
    }

    // Views through "+" (the dialog answered with the files named).
    void AddViews(const QStringList& names) { AddFiles(1032, names); }
    bool AddGeneratedViews(int count) {
        return WindowUnderTest::AddGeneratedViews(1032, QStringLiteral("view"), count, 640, 480);
    }
    void StepTo(int mode) {
        for (int guard = 0; guard < 5 && window->Project().mode < mode; ++guard)
            Click(1038);
    }
    // The left button on the preview, at its own pixels.
    void Press(QPoint p) { QTest::mousePress(Preview(), Qt::LeftButton, {}, p); }
    void Release(QPoint p) { QTest::mouseRelease(Preview(), Qt::LeftButton, {}, p); }
    void ClickPreview(QPoint p) {
        Press(p);
        Release(p);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        QTest::mouseMove(Preview(), to);
        Release(to);
    }
};

// The main window made, shown and active for the life of the driver.
struct WindowDriver : MainWindowSteps {
    WindowDriver() {
        (void)Open();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }
};

}  // namespace pelorin::test
