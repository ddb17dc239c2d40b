// SPDX-License-Identifier: MIT
// The program's open- and save-file dialogs on Qt's own file dialog, owned by the window of the
// request (modal to it), with the request's filters, default extension, starting folder and
// file name. Install it with os::SetFileDialog once the view exists.
//
// Ownership: the view is not owned and must outlive the dialog. Threads: UI thread only; Run
// blocks in Qt's modal loop, which keeps the program's messages flowing.
#pragma once

#include <QFileDialog>
#include <QPointer>

#include <optional>
#include <string>

#include "os/file_dialog.h"
#include "ui/qt/qt_view.h"

namespace ui::qt {

class CQtFileDialog final : public os::FileDialog {
  public:
    explicit CQtFileDialog(CQtView& view) : view_(view) {}

    std::optional<std::string> Run(const os::FileDialogRequest& request) override;
    bool CancelOpen() override;

  private:
    CQtView& view_;
    // The dialog shown, and how many Runs have not returned (a dialog may open over another).
    QPointer<QFileDialog> open_;
    int running_ = 0;
};

}  // namespace ui::qt
