/*
 * Implements Desktop with modal Qt dialogs, each owned by the given window. The file dialogs
 * translate the windows' filter strings through FileFilter and use the default extension as Qt's
 * default suffix. The print dialogs change the passed QPrinter in place. Message boxes take the
 * application's display name as their title. DesktopMessageSink installs itself as the core's
 * message sink and shows each message through the current desktop.
 */
#include "QtDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "ControlColours.h"
#include "FileFilter.h"

namespace pelorin {

void QtDesktop::Message(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(text), QMessageBox::Ok, owner);
    ApplyFieldColours(box);
    box.exec();
}

std::vector<std::string> QtDesktop::OpenFiles(QWidget* owner, const std::string& filter,
                                              const std::string& defaultExt, bool multiple) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(ToQtFileFilter(filter)));
    dialog.setDefaultSuffix(QString::fromStdString(NormaliseDefaultExtension(defaultExt)));
    std::vector<std::string> paths;
    // Cancelling gives an empty list, the same as choosing nothing.
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& f : dialog.selectedFiles())
        paths.push_back(f.toStdString());
    return paths;
}

std::optional<std::string> QtDesktop::SaveFile(QWidget* owner, const std::string& filter,
                                               const std::string& defaultExt) {
    return SaveFileOfType(owner, filter, defaultExt, 0);
}

std::optional<std::string> QtDesktop::SaveFileOfType(QWidget* owner, const std::string& filter,
                                                     const std::string& defaultExt, int typeIndex) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(ToQtFileFilter(filter)));
    // Qt appends the suffix before its overwrite question, so the question is
    // asked about the file that will really be written.
    dialog.setDefaultSuffix(QString::fromStdString(NormaliseDefaultExtension(defaultExt)));
    const QStringList types = dialog.nameFilters();
    // Index 0, or one out of range, keeps Qt's first filter and the default extension. A later
    // valid index selects that filter and, if it names an extension, uses that extension instead:
    // with "PNG|*.png|TIFF|*.tif;*.tiff|" and index 1 the suffix becomes "tif".
    if (typeIndex > 0 && typeIndex < types.size()) {
        dialog.selectNameFilter(types[typeIndex]);
        const std::string ext = FirstExtensionOfFilter(types[typeIndex].toStdString());
        if (!ext.empty())
            dialog.setDefaultSuffix(QString::fromStdString(ext));
    }
    // Where the filters offer several formats, a name typed without an
    // extension takes the one of the filter the user chose.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const std::string ext = FirstExtensionOfFilter(f.toStdString());
        if (!ext.empty())
            dialog.setDefaultSuffix(QString::fromStdString(ext));
    });
    // selectedFiles() is checked for emptiness before first() is taken.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<uint32_t> QtDesktop::ChooseColour(QWidget* owner, uint32_t initial) {
    // QColor::fromRgb ignores the alpha byte of a QRgb, so only the low 24 bits of initial matter.
    QColor chosen = QColorDialog::getColor(QColor::fromRgb(initial & 0xFFFFFFu), owner);
    if (!chosen.isValid())
        return std::nullopt;
    // rgb() sets the alpha byte to 0xFF; it is masked off to return the same 24-bit form as was
    // passed in.
    return static_cast<uint32_t>(chosen.rgb()) & 0xFFFFFFu;
}

bool QtDesktop::ChoosePrinter(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    // One page, the whole picture: no page range, no selection. Printing to a
    // file stays offered: Qt writes a PDF there, which keeps the exact size.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDesktop::ChoosePrinterAndResolution(QWidget* owner, QPrinter& printer,
                                           PrintChoices& choices) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // The choices sit on their own tab of the dialog's options.
    QWidget tab;
    // The title becomes the tab's label among the print dialog's options.
    tab.setWindowTitle(QStringLiteral("Lentilles"));
    QCheckBox resolution(QStringLiteral("Imprimer à la résolution de l'imprimante"));
    QCheckBox centre(QStringLiteral("Centrer l'image sur la page"));
    QCheckBox cropMarks(QStringLiteral("Traits de coupe autour de l'image"));
    resolution.setChecked(choices.atDeviceResolution);
    centre.setChecked(choices.centre);
    cropMarks.setChecked(choices.cropMarks);
    // The tab and its check boxes are locals that live only until this function returns, so their
    // states are read before then.
    QVBoxLayout layout(&tab);
    for (QCheckBox* box : {&resolution, &centre, &cropMarks})
        layout.addWidget(box);
    layout.addStretch();
    dialog.setOptionTabs({&tab});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // choices is written only on acceptance; cancelling leaves the caller's values as they were.
    choices = {resolution.isChecked(), centre.isChecked(), cropMarks.isChecked()};
    return true;
}

SaveChoice QtDesktop::AskSaveChanges(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    // Enter answers Save.
    box.setDefaultButton(QMessageBox::Save);
    ApplyFieldColours(box);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        // Any other result, such as Cancel or closing the box, counts as Cancel.
        default:
            return SaveChoice::Cancel;
    }
}

std::optional<double> QtDesktop::AskNumber(QWidget* owner, const std::string& title,
                                           const std::string& label, double initial, double min,
                                           double max) {
    bool ok = false;
    // The spin box offers two decimals and keeps the value within min and max; ok stays false when
    // the user cancels.
    const double value =
        QInputDialog::getDouble(owner, QString::fromStdString(title), QString::fromStdString(label),
                                initial, min, max, 2, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The sink installed before is kept and put back by the destructor, so sinks must be destroyed in
// the reverse order of their creation.
DesktopMessageSink::DesktopMessageSink() : m_previous(SetMessageSink(this)) {}
DesktopMessageSink::~DesktopMessageSink() {
    SetMessageSink(m_previous);
}

void DesktopMessageSink::ShowMessage(const std::string& text) {
    // The active window may be null, in which case the box has no owner.
    CurrentDesktop().Message(QApplication::activeWindow(), text);
}

}  // namespace pelorin
