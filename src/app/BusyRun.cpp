#include "BusyRun.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <set>
#include <thread>

#include "UserMessages.h"

namespace pelorin {

namespace {

bool g_busy = false;

// Swallows user input to the windows that were open when the job started;
// windows opened meanwhile (a message box the job asks for) take input.
class InputBlocker : public QObject {
  public:
    explicit InputBlocker(std::atomic<bool>* cancel) : m_cancel(cancel) {
        for (QWidget* w : QApplication::topLevelWidgets())
            m_blocked.insert(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Blocked(watched))
            return QObject::eventFilter(watched, event);
        if (m_cancel && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_cancel->store(true);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            case QEvent::Close:
                event->ignore();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

  private:
    bool Blocked(QObject* watched) const {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            return m_blocked.count(widget->window()) != 0;
        }
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            for (QWidget* w : m_blocked)
                if (w->windowHandle() == window)
                    return true;
        }
        return false;
    }

    std::set<QWidget*> m_blocked;
    std::atomic<bool>* m_cancel;
};

// Message boxes belong to the user-interface thread: a message from the worker
// is handed to it and the worker waits until the user has seen it.
class GuiThreadMessageSink : public MessageSink {
  public:
    GuiThreadMessageSink() : m_previous(SetMessageSink(this)) {}
    ~GuiThreadMessageSink() override { SetMessageSink(m_previous); }

    void ShowMessage(const std::string& text) override {
        auto show = [this, text]() {
            if (m_previous) {
                m_previous->ShowMessage(text);
            } else {
                ConsoleMessageSink().ShowMessage(text);
            }
        };
        if (QThread::currentThread() == qApp->thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
        }
    }

  private:
    MessageSink* m_previous;
};

}  // namespace

bool IsBusy() {
    return g_busy;
}

void RunWhileBusy(const std::function<void()>& job, std::atomic<bool>* cancel) {
    if (g_busy || !qApp) {
        // Nested or without an application: run in place.
        job();
        return;
    }
    g_busy = true;
    InputBlocker blocker(cancel);
    qApp->installEventFilter(&blocker);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        GuiThreadMessageSink messages;
        QEventLoop loop;
        std::thread worker([&]() {
            job();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        // Drawing the worker queued after its last message is still pending.
        QCoreApplication::sendPostedEvents();
    }
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&blocker);
    g_busy = false;
}

}  // namespace pelorin
