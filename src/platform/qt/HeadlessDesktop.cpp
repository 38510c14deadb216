/*
 * Forwards messages to ShowUserMessage; the owner window is ignored.
 */
#include "HeadlessDesktop.h"

#include "UserMessages.h"

namespace pelorin {

void HeadlessDesktop::Message(QWidget*, const std::string& text) {
    ShowUserMessage(text);
}

}  // namespace pelorin
