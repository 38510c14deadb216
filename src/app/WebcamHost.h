#pragma once
// The main window's webcam: a panel that shows the live picture in the
// preview area at (75, 70), 320 x 240, and saves frames as BMP files.
#include <memory>
#include <string>

class QWidget;

namespace pelorin {

class WebcamHost {
  public:
    explicit WebcamHost(QWidget& owner);
    ~WebcamHost();

    // Starts the capture and shows the live picture; true when a camera runs.
    bool Start();
    // Saves the current frame as a BMP file; true when written. The live
    // picture stops; Show brings it back.
    bool SaveFrame(const std::string& path);
    void Show();
    // Stops the capture and releases the panel; the next Start makes a new one.
    void Stop();

  private:
    struct Panel;
    QWidget& m_owner;
    std::unique_ptr<Panel> m_panel;
};

}  // namespace pelorin
