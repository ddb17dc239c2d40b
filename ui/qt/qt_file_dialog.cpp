// SPDX-License-Identifier: MIT
#include "ui/qt/qt_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <utility>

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
    // On the heap and watched: its owner's widget deletes it with itself when the owner's
    // window goes while the dialog runs, and a dialog on the stack would then be freed twice.
    QPointer<QFileDialog> guard(new QFileDialog(owner));
    QFileDialog& dialog = *guard;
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
    const QPointer<QFileDialog> outer = std::exchange(open_, guard);
    ++running_;
    const int result = dialog.exec();
    --running_;
    open_ = outer;
    if (guard.isNull()) return std::nullopt;
    const QStringList chosen = guard->selectedFiles();
    delete guard.data();
    if (result != QDialog::Accepted) return std::nullopt;
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

bool CQtFileDialog::CancelOpen() {
    if (open_) open_->reject();
    return running_ > 0;
}

}  // namespace ui::qt
