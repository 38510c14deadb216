#include "WebcamHost.h"

namespace pelorin {

struct WebcamHost::Panel {};

WebcamHost::WebcamHost(QWidget& owner) : m_owner(owner) {}
WebcamHost::~WebcamHost() = default;

bool WebcamHost::Start() {
    return false;
}

bool WebcamHost::SaveFrame(const std::string&) {
    return false;
}

void WebcamHost::Show() {}

void WebcamHost::Stop() {
    m_panel.reset();
}

}  // namespace pelorin
