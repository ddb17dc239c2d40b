// SPDX-License-Identifier: MIT
// The open- and save-file dialogs as the program asks for them. The Qt implementation comes
// with the window library; tests script the answers. Paths are UTF-8.
//
// Threads: UI thread only; Run blocks (runs a modal loop) until the user answers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "os/message.h"

namespace os {

struct FileFilter {
    std::string name;      // shown, e.g. "Macro File"
    std::string patterns;  // ';'-separated, e.g. "*.macro;*.MACRO"
};

struct FileDialogRequest {
    enum class Kind { kOpen, kSave };
    Kind kind = Kind::kOpen;
    WindowHandle owner = 0;
    std::vector<FileFilter> filters;  // the first is preselected
    std::string defaultExtension;     // without the dot; a save answer without one gets it
    std::string initialFolder;        // empty: the dialog's own choice
    std::string fileName;             // the name shown at first; empty for none
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;  // the dialog asks before an existing file is chosen
    bool hideReadOnly = true;
};

// The two requests the program makes, owned by `owner` and showing only `filter`: an open
// dialog for a file that exists, and a save dialog that asks before overwriting and gives
// the answer `defaultExtension` (without the dot) when it has none.
FileDialogRequest OpenFileRequest(WindowHandle owner, FileFilter filter);
FileDialogRequest SaveFileRequest(WindowHandle owner, FileFilter filter,
                                  std::string defaultExtension);

class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> Run(const FileDialogRequest& request) = 0;
    // Cancels the dialog that Run shows, as the user would (an end that closes every dialog
    // first). True while a Run has not returned yet, also once it was cancelled.
    virtual bool CancelOpen() { return false; }
};

// The dialog the program's code uses. Without one set every dialog is cancelled (a program
// with no screen, a command-line tool).
FileDialog& CurrentFileDialog();
// `dialog` (not owned; must outlive its use) becomes the current one; nullptr restores the
// cancelling one.
void SetFileDialog(FileDialog* dialog);

// `path` with ".ext" appended when its file name has no extension, as a save dialog does.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
// True when the file name of `path` matches one of `patterns` (as in FileFilter::patterns;
// '*' and '?' wildcards, case as written).
bool MatchesFilter(const std::string& path, const std::string& patterns);

// Tests: answers in the order they were queued; a queued nullopt is a cancel, and a request
// with nothing queued is cancelled too. Records every request. A save answer gets the
// default extension the way the real dialog adds it.
class ScriptedFileDialog final : public FileDialog {
  public:
    void Answer(std::string path) { answers_.emplace_back(std::move(path)); }
    void Cancel() { answers_.emplace_back(std::nullopt); }

    std::optional<std::string> Run(const FileDialogRequest& request) override;

    const std::vector<FileDialogRequest>& Requests() const { return requests_; }
    std::size_t Pending() const { return answers_.size(); }

  private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileDialogRequest> requests_;
};

}  // namespace os
