#pragma once
// What a window has of the webcam: the live picture, a child of the owner at
// (75, 70), 320 x 240, scaled from the frames the camera delivers at the
// chosen (by default its largest) size, and the operations the windows call.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "CameraChoice.h"
#include "WebcamCapture.h"

namespace pelorin {

class WebcamPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr QRect kArea{75, 70, 320, 240};  // in the owner

    // Created hidden and stopped.
    explicit WebcamPanel(QWidget* owner);

    // Opens that camera in that mode, or else the chosen one (see
    // ChosenCamera), and shows the live picture; a message says why when it
    // cannot.
    bool Start(std::optional<CameraChoice> choice = std::nullopt);
    bool Started() const { return m_capture.Running(); }
    // The current frame saved as path: see WebcamCapture::SaveFrame.
    bool SaveFrame(const std::string& path);
    void Show();
    void Hide();
    // Ends the capture and hides the picture.
    void Stop();
    // A right-click on button opens the choice of camera and size (see
    // ChooseCamera); a new choice takes effect at once when the camera runs.
    void OfferChoiceOn(QWidget* button);

    // The picture as shown (a copy); null before the first frame.
    QImage LatestFrame() const;

    // The work folder's "webcam<count>.bmp" for a frame taken with `count`
    // views or layers, or the next number that no view or layer uses: after a
    // removal, a capture must not replace the picture of one still in use.
    static std::string FramePath(int count, const std::function<bool(const std::string&)>& inUse);

  signals:
    // The camera stopped delivering, or a new choice could not be started;
    // its message has been shown and the capture stopped.
    void CameraLost();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnFrame(const CStdImage& frame);  // the camera's thread

    std::atomic<bool> m_showing{false};
    mutable std::mutex m_frameMutex;  // the camera's thread writes, the window paints
    QImage m_frame;
    WebcamCapture m_capture;  // last: it stops before what its frames feed goes
};

}  // namespace pelorin
