// The main window's "3D" button: the composer runs modally; "OK" after a
// "Calculate" hands the rendered views to the main window, Cancel nothing.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ComposerWindow.h"
#include "DialogBuilder.h"
#include "MainWindow.h"
#include "ScriptedDesktop.h"
#include "StdImage.h"

using namespace pelorin;

class ComposerHandBackTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDesktop> m_desktop;
    std::unique_ptr<MainWindow> m_window;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Runs work inside the composer once "3D" has opened it.
    void OpenComposer(std::function<void(ComposerWindow&)> work) {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto* composer = qobject_cast<ComposerWindow*>(QApplication::activeModalWidget());
            QVERIFY(composer);
            work(*composer);
            ran = true;
        });
        QTest::mouseClick(m_window->Control(1050), Qt::LeftButton);
        QVERIFY(ran);
    }
    static void Click(ComposerWindow& c, int id) {
        QTest::mouseClick(FindControlAs<QAbstractButton>(c, id), Qt::LeftButton);
    }
    void AddPhoto(ComposerWindow& c) {
        CImage photo(300, 200, 24, 0x3070c0);
        QVERIFY(photo.Save(Path("photo.bmp").toStdString()));
        m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("photo.bmp").toStdString()}));
        Click(c, 1068);
    }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_desktop = std::make_unique<ScriptedDesktop>();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QFile::remove(QString::fromStdString(ComposerWindow::ProjectPath()));
    }
    void cleanup() {
        m_window.reset();
        m_desktop.reset();
    }

    void okLoadsTheRenderedViewsIntoSelectionZone() {
        OpenComposer([&](ComposerWindow& c) {
            AddPhoto(c);
            FindControlAs<QLineEdit>(c, 1076)->setText(QStringLiteral("3"));
            m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("view").toStdString()}));
            Click(c, 1081);
            Click(c, 1105);
        });
        QCOMPARE(m_window->Project().viewCount, 3);
        QCOMPARE(m_window->Project().mode, 2);
        QCOMPARE(qobject_cast<QLabel*>(m_window->Control(1041))->text().trimmed(),
                 QStringLiteral("Selection zone"));
        auto* list = qobject_cast<QListWidget*>(m_window->Control(1031));
        QCOMPARE(list->count(), 3);
        // The project is gone, the views stay.
        QVERIFY(!QFile::exists(QString::fromStdString(ComposerWindow::ProjectPath())));
        for (int i = 0; i < 3; ++i)
            QVERIFY(QFile::exists(Path(QStringLiteral("view%1.bmp").arg(i))));
    }

    void cancelLoadsNothing() {
        OpenComposer([&](ComposerWindow& c) {
            AddPhoto(c);
            FindControlAs<QLineEdit>(c, 1076)->setText(QStringLiteral("2"));
            m_desktop->Queue(ScriptedDesktop::Answer::Files({Path("view").toStdString()}));
            Click(c, 1081);
            c.reject();
        });
        QCOMPARE(m_window->Project().viewCount, 0);
        QCOMPARE(m_window->Project().mode, 0);
    }
};

QTEST_MAIN(ComposerHandBackTest)
#include "ComposerHandBackTest.moc"
