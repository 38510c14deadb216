/*
 * Creates the webcam panel lazily and owns it. Start builds the widget-and-panel pair on first use
 * and starts the capture. Stop destroys the pair. SaveFrame and Show do nothing while no panel
 * exists.
 */
#include "WebcamHost.h"

#include "WebcamPanel.h"
#include "WebcamPreviewWidget.h"

namespace pelorin {

// The panel feeds the widget from its capture thread, so it goes first.
struct WebcamHost::Panel {
    // The widget is declared before the panel, so it already exists when its pointer is handed to
    // the panel.
    explicit Panel(QWidget& owner) : widget(new WebcamPreviewWidget(&owner)), panel(widget.get()) {}
    std::unique_ptr<WebcamPreviewWidget> widget;
    WebcamPanel panel;
};

WebcamHost::WebcamHost(QWidget& owner) : m_owner(owner) {}
WebcamHost::~WebcamHost() = default;

bool WebcamHost::Start() {
    // A repeated Start reuses the running panel.
    if (!m_panel)
        m_panel = std::make_unique<Panel>(m_owner);
    m_panel->panel.Start();
    return m_panel->panel.Started() != 0;
}

bool WebcamHost::SaveFrame(const std::string& path) {
    return m_panel && m_panel->panel.SaveFrame(path) != 0;
}

void WebcamHost::Show() {
    if (m_panel)
        m_panel->panel.Show();
}

void WebcamHost::Stop() {
    m_panel.reset();
}

}  // namespace pelorin
