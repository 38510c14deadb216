/*
 * Shows the views of the main project one at a time over the whole screen. It keeps a project of
 * its own, sized to the screen, that holds the view on show as its view 0. Open sizes the dialog
 * and that project, loads the view and runs the dialog modally. Stepping and closing each remove
 * view 0 first, so the project holds at most the one view. The picture control is painted through
 * the event filter, a right click steps to the next view and a left double click accepts.
 */
#include "FullScreenViewer.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "DialogBuilder.h"
#include "VisualGUI.h"

namespace pelorin {

FullScreenViewer::FullScreenViewer(PrintProject& source, QWidget* parent)
    : QDialog(parent), m_source(source) {
    DialogLayout layout;
    std::string error;
    if (LoadDialogLayout(kLayout, layout, error))
        BuildDialog(layout, *this);
    // When the layout fails to load or lacks the control, a plain widget takes its place, so the
    // filter and the painting still have a target.
    m_picture = FindControl(*this, kPicture);
    if (!m_picture) {
        m_picture = new QWidget(this);
        m_picture->setObjectName(QStringLiteral("ctl_1049"));
    }
    if (auto* frame = qobject_cast<QFrame*>(m_picture))
        frame->setFrameStyle(QFrame::NoFrame);
    m_picture->installEventFilter(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

int FullScreenViewer::Open(int index) {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, an area of 1024 by 768 is used.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The layout's size gives way to the screen's.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(area);
    m_picture->setGeometry(QRect(QPoint(0, 0), area.size()));
    m_index = index;
    // The viewer's project takes the screen's size, so the view added to it is fitted to the whole
    // screen.
    m_project.ResetProject(area.width(), area.height());
    LoadView();
    setWindowState(windowState() | Qt::WindowFullScreen);
    const int result = exec();
    // Only one view at a time, and none between openings.
    m_project.RemoveView(0);
    return result;
}

void FullScreenViewer::LoadView() {
    const ViewEntry* view = m_source.GetView(m_index);
    // An index with no view leaves the path empty and adds nothing, so the picture is painted
    // empty.
    m_path = view ? view->path : std::string();
    // A file that cannot be loaded has told the user; the viewer then shows nothing.
    if (view)
        m_project.AddView(m_path, m_path);
    m_picture->update();
}

void FullScreenViewer::ShowNextView() {
    m_project.RemoveView(0);
    ++m_index;
    // The wrap uses the source's viewCount at the moment of the step: with 4 views, index 3 steps
    // to 0.
    if (m_index >= m_source.viewCount)
        m_index = 0;
    LoadView();
}

void FullScreenViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowNextView();
        return;
    }
    QDialog::mousePressEvent(event);
}

void FullScreenViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

bool FullScreenViewer::eventFilter(QObject* watched, QEvent* event) {
    // Paint events of the picture are handled here and returning true consumes them; only view 0
    // of the viewer's project is drawn, and the area stays black when there is none.
    if (watched == m_picture && event->type() == QEvent::Paint) {
        QPainter p(m_picture);
        if (const CImage* picture = m_project.SourceOf(0)) {
            CVisualGUI(*picture).Show(p);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pelorin
