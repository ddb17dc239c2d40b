// SPDX-License-Identifier: MIT
#include "ui/qt/qt_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "ui/window_wnd.h"

namespace ui::qt {

namespace {

// "Profile File" with "*.pro;*.PRO" as Qt writes a filter: "Profile File (*.pro *.PRO)".
QString QtFilter(const os::FileFilter& filter) {
    QString patterns = QString::fromStdString(filter.patterns);
    patterns.replace(';', ' ');
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), patterns.trimmed());
}

}  // namespace

std::optional<std::string> CQtFileDialog::Run(const os::FileDialogRequest& request) {
    QWidget* owner = view_.WindowWidgetOf(ui::CWindowWnd::FromHandle(request.owner));
    QFileDialog dialog(owner);
    const bool save = request.kind == os::FileDialogRequest::Kind::kSave;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.fileMustExist ? QFileDialog::AnyFile
                                                      : QFileDialog::ExistingFile);
    QStringList filters;
    for (const os::FileFilter& filter : request.filters) filters << QtFilter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // Without a folder of its own the dialog starts in the user's home, not in the folder the
    // program happens to run in.
    dialog.setDirectory(request.initialFolder.empty()
                            ? QDir::homePath()
                            : QString::fromStdString(request.initialFolder));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    QFileDialog::Options options;
    if (!request.overwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace ui::qt
