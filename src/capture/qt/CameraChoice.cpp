/*
 * Reads and writes the camera choice kept in QSettings under the webcam keys. ChosenCamera matches
 * the stored name, device and mode against the cameras present, falling back to the first camera
 * and its first mode. ChooseCamera shows a dialog preselected from that choice and, on OK, stores
 * the picked camera and mode for the next ChosenCamera.
 */
#include "CameraChoice.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>

namespace pelorin {

std::optional<CameraChoice> ChosenCamera(const std::vector<Camera>& cameras) {
    if (cameras.empty())
        return std::nullopt;
    const QSettings settings;
    const auto text = [&](const char* key) { return settings.value(key).toString().toStdString(); };
    const std::string name = text("webcam/camera"), device = text("webcam/device");
    // Found by name, which a camera keeps in another USB port where its device
    // node may change; of two cameras of one model, the one at the same node.
    const Camera* camera = &cameras.front();
    // Example: stored "Cam A" at /dev/video2, with cameras X, Cam A at video0 and Cam A at video2.
    // The loop moves from X to video0 (the first name match), then to video2 (same node). With no
    // name match, the first camera stays.
    for (const Camera& c : cameras)
        if (c.name == name && (camera->name != name || c.device == device))
            camera = &c;
    // Missing size settings read as 0. When FindMode gives no match, the camera's first mode is
    // used.
    const std::optional<CameraMode> mode =
        FindMode(*camera, settings.value("webcam/width").toInt(),
                 settings.value("webcam/height").toInt(), text("webcam/format"));
    return CameraChoice{*camera, mode ? *mode : camera->modes.front()};
}

bool ChooseCamera(const std::vector<Camera>& cameras, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Webcam"));
    auto* cameraList = new QComboBox;
    auto* sizeList = new QComboBox;
    cameraList->setObjectName("cameraList");
    sizeList->setObjectName("cameraSize");
    sizeList->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // each camera has sizes of its own
    // Refills the size list for camera index and selects the mode whose description equals select.
    // Otherwise the first item added stays current.
    const auto fillSizes = [&](int index, const std::string& select) {
        sizeList->clear();
        for (const CameraMode& mode : cameras[size_t(index)].modes) {
            sizeList->addItem(QString::fromStdString(mode.Describe()));
            if (mode.Describe() == select)
                sizeList->setCurrentIndex(sizeList->count() - 1);
        }
    };
    const std::optional<CameraChoice> chosen = ChosenCamera(cameras);
    for (const Camera& camera : cameras) {
        cameraList->addItem(QString::fromStdString(camera.name));
        // Matching on name and device together preselects the remembered node when two same-model
        // cameras are present.
        if (camera.name == chosen->camera.name && camera.device == chosen->camera.device)
            cameraList->setCurrentIndex(cameraList->count() - 1);
    }
    fillSizes(cameraList->currentIndex(), chosen->mode.Describe());
    // Picking another camera refills its sizes with no preselection.
    QObject::connect(cameraList, &QComboBox::currentIndexChanged, &dialog,
                     [&](int index) { fillSizes(index, {}); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Caméra"), cameraList);
    form->addRow(QStringLiteral("Taille"), sizeList);
    form->addRow(buttons);
    // Cancel, or an empty size list, leaves the settings untouched.
    if (dialog.exec() != QDialog::Accepted || sizeList->currentIndex() < 0)
        return false;
    // The combo box positions match those in cameras and in the camera's modes, because both lists
    // were filled in that order.
    const Camera& camera = cameras[size_t(cameraList->currentIndex())];
    const CameraMode& mode = camera.modes[size_t(sizeList->currentIndex())];
    QSettings settings;
    // The same keys ChosenCamera reads, so the next call finds this camera and mode.
    settings.setValue("webcam/camera", QString::fromStdString(camera.name));
    settings.setValue("webcam/device", QString::fromStdString(camera.device));
    settings.setValue("webcam/width", mode.width);
    settings.setValue("webcam/height", mode.height);
    settings.setValue("webcam/format", QString::fromStdString(mode.format));
    return true;
}

}  // namespace pelorin
