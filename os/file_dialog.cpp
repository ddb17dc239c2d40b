// SPDX-License-Identifier: MIT
#include "os/file_dialog.h"

#include <fnmatch.h>

#include <atomic>

namespace os {

namespace {

// Fills in the requests for open and save dialogs, keeps the process-wide pointer to the current
// dialog and applies the name rules for extensions and filters. While the pointer is null,
// CurrentFileDialog hands out a static object whose Run returns nullopt at once, so callers need
// no null check. Both name rules look only at the part after the last slash, so a dot in a folder
// name has no effect.
class CancellingDialog final : public FileDialog {
  public:
    std::optional<std::string> Run(const FileDialogRequest&) override { return std::nullopt; }
};

CancellingDialog gCancelling;
std::atomic<FileDialog*> gDialog{nullptr};

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileDialogRequest OpenFileRequest(WindowHandle owner, FileFilter filter) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::kOpen;
    request.owner = owner;
    request.filters = {std::move(filter)};
    request.fileMustExist = true;
    request.pathMustExist = true;
    request.hideReadOnly = true;
    return request;
}

FileDialogRequest SaveFileRequest(WindowHandle owner, FileFilter filter,
                                  std::string defaultExtension) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::kSave;
    request.owner = owner;
    request.filters = {std::move(filter)};
    request.defaultExtension = std::move(defaultExtension);
    request.pathMustExist = true;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
    return request;
}

FileDialog& CurrentFileDialog() {
    FileDialog* d = gDialog.load();
    return d ? *d : gCancelling;
}

void SetFileDialog(FileDialog* dialog) {
    gDialog.store(dialog);
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty()) return path;
    const std::string name = FileNameOf(path);
    // The search starts at index 1, so a leading dot is no extension: with "txt", ".notes" becomes
    // ".notes.txt", while "a.b" and "a." stay as they are. A path ending in '/' has no name to
    // extend.
    if (name.empty() || name.find('.', 1) != std::string::npos) return path;
    return path + "." + extension;
}

bool MatchesFilter(const std::string& path, const std::string& patterns) {
    const std::string name = FileNameOf(path);
    std::size_t start = 0;
    // For "*.macro;*.MACRO" the passes start at 0 and 8, and the next start, 16, exceeds the size
    // 15 and ends the loop. Empty patterns are skipped, so an empty list matches nothing.
    while (start <= patterns.size()) {
        auto end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string pattern = patterns.substr(start, end - start);
        if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> ScriptedFileDialog::Run(const FileDialogRequest& request) {
    // Recorded before the queue is looked at, so a request that ends up cancelled is listed too.
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer && request.kind == FileDialogRequest::Kind::kSave) {
        *answer = WithDefaultExtension(*answer, request.defaultExtension);
    }
    return answer;
}

}  // namespace os
