#pragma once
// Drives the main window as a user does: controls found by id, clicks, typing
// finished with Return, drags on the preview in its own pixels, dialogs
// answered by a scripted desktop.
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "PreviewWidget.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"

namespace pelorin::test {

// A photograph-like view: a diagonal gradient with a bright disc whose place
// depends on seed, so views differ and shifts show.
inline bool WriteView(const QString& path, int width, int height, int seed) {
    CImage img(width, height, 24);
    const int cx = width / 3 + seed * 17, cy = height / 2 + seed * 5;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = img.Row(y);
        for (int x = 0; x < width; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool disc = d2 < (height / 6) * (height / 6);
            row[3 * x + 0] = disc ? 40 : static_cast<uint8_t>(255 * y / height);
            row[3 * x + 1] = disc ? 220 : static_cast<uint8_t>((x * 7 + seed * 40) & 0xff);
            row[3 * x + 2] = disc ? 250 : static_cast<uint8_t>(255 * x / width);
        }
    }
    return img.Save(path.toStdString());
}

struct WindowDriver {
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDesktop> desktop = std::make_unique<ScriptedDesktop>();
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    WindowDriver() {
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }
    ~WindowDriver() {
        window.reset();
        desktop.reset();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    template <class T>
    T* Ctl(int id) const {
        T* control = qobject_cast<T*>(window->Control(id));
        if (!control)
            qFatal("no control %d", id);
        return control;
    }
    void Click(int id) { QTest::mouseClick(Ctl<QAbstractButton>(id), Qt::LeftButton); }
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

    void AddViews(const QStringList& names) {
        std::vector<std::string> paths;
        for (const QString& n : names)
            paths.push_back(Path(n).toStdString());
        desktop->Queue(ScriptedDesktop::Answer::Files(paths));
        Click(1032);
    }
    bool AddGeneratedViews(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("view%1.bmp").arg(i);
            if (!WriteView(Path(name), 640, 480, i))
                return false;
            names << name;
        }
        AddViews(names);
        return true;
    }
    void StepTo(int mode) {
        for (int guard = 0; guard < 5 && window->Project().mode < mode; ++guard)
            Click(1038);
    }
    void ClickPreview(QPoint p) {
        QTest::mousePress(Preview(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(Preview(), Qt::LeftButton, {}, p);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Preview(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Preview(), to);
        QTest::mouseRelease(Preview(), Qt::LeftButton, {}, to);
    }
};

}  // namespace pelorin::test
