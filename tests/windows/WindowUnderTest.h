#pragma once
// What the window tests share: a window shown as the user sees it, with a
// scripted desktop answering its dialogs and a temporary folder for its files;
// controls found by id; mouse events sent to a widget in its own pixels;
// pictures of windows kept on request; generated photograph-like views.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedDesktop.h"
#include "StdImage.h"

namespace pelorin::test {

// How a generated view looks beyond its gradient and disc.
struct PhotoLook {
    int greenStep = 7;     // the green ramp's slope along a row
    bool topBand = false;  // a flat band along the top fifth (for the magic wand)
};

// A photograph-like view: a diagonal gradient with a bright disc whose place
// depends on seed, so views differ and shifts show.
inline bool WriteView(const QString& path, int width, int height, int seed, PhotoLook look = {}) {
    CImage img(width, height, 24);
    const int cx = width / 3 + seed * 17, cy = height / 2 + seed * 5;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = img.Row(y);
        const bool band = look.topBand && y < height / 5;
        for (int x = 0; x < width; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool disc = d2 < (height / 6) * (height / 6);
            const auto green = static_cast<uint8_t>((x * look.greenStep + seed * 40) & 0xff);
            row[3 * x + 0] = band ? 200 : disc ? 40 : static_cast<uint8_t>(255 * y / height);
            row[3 * x + 1] = band ? 60 : disc ? 220 : green;
            row[3 * x + 2] = band ? 30 : disc ? 250 : static_cast<uint8_t>(255 * x / width);
        }
    }
    return img.Save(path.toStdString());
}

// A mouse event straight to target at its point p, buttons held as given.
inline void SendMouse(QWidget& target, QEvent::Type type, QPoint p, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), target.mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &e);
}

// With PELORIN_SHOTS_DIR set, a picture of w is kept there as NAME.png.
inline void Shot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("PELORIN_SHOTS_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + "/" + name + ".png");
}

// One window of the program under test (Window has Control(int id)). The
// scripted desktop is made before the window and goes after it, so every
// dialog and message of the window's life reaches it.
template <class Window>
class WindowUnderTest {
  public:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDesktop> desktop;
    std::unique_ptr<Window> window;

    WindowUnderTest() = default;
    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;
    ~WindowUnderTest() { Close(); }

    // Makes the window from args and shows it; false without a temporary
    // folder or when the window is not exposed.
    template <class... Args>
    bool Open(Args&&... args) {
        desktop = std::make_unique<ScriptedDesktop>();
        window = std::make_unique<Window>(std::forward<Args>(args)...);
        window->show();
        return dir.isValid() && QTest::qWaitForWindowExposed(window.get());
    }
    void Close() {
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

    // Presses the add button `button`, the file dialog answered with the
    // files named (in the temporary folder).
    void AddFiles(int button, const QStringList& names) {
        std::vector<std::string> paths;
        for (const QString& n : names)
            paths.push_back(Path(n).toStdString());
        desktop->Queue(ScriptedDesktop::Answer::Files(paths));
        Click(button);
    }
    // count generated views of width x height (WriteView) named NAMEi.bmp,
    // added through `button`; false when one cannot be written.
    bool AddGeneratedViews(int button, const QString& name, int count, int width, int height,
                           PhotoLook look = {}) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("%1%2.bmp").arg(name).arg(i);
            if (!WriteView(Path(names.back()), width, height, i, look))
                return false;
        }
        AddFiles(button, names);
        return true;
    }
};

}  // namespace pelorin::test
