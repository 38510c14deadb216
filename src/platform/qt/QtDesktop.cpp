#include "QtDesktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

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
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& f : dialog.selectedFiles())
        paths.push_back(f.toStdString());
    return paths;
}

std::optional<std::string> QtDesktop::SaveFile(QWidget* owner, const std::string& filter,
                                               const std::string& defaultExt) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(ToQtFileFilter(filter)));
    // Qt appends the suffix before its overwrite question, so the question is
    // asked about the file that will really be written.
    dialog.setDefaultSuffix(QString::fromStdString(NormaliseDefaultExtension(defaultExt)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<uint32_t> QtDesktop::ChooseColour(QWidget* owner, uint32_t initial) {
    QColor chosen = QColorDialog::getColor(QColor::fromRgb(initial & 0xFFFFFFu), owner);
    if (!chosen.isValid())
        return std::nullopt;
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

DesktopMessageSink::DesktopMessageSink() : m_previous(SetMessageSink(this)) {}
DesktopMessageSink::~DesktopMessageSink() {
    SetMessageSink(m_previous);
}

void DesktopMessageSink::ShowMessage(const std::string& text) {
    CurrentDesktop().Message(QApplication::activeWindow(), text);
}

}  // namespace pelorin
