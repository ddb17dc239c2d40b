// SPDX-License-Identifier: MIT
// Hands Qt's accessibility layer the interface of each widget of the view: a control's by its
// kind, a library window's as a frame or dialog. The widgets paint themselves and have no
// meta-object of their own, so without this Qt sees only unnamed panels.
// Threads: UI thread; install once the QApplication exists (repeated calls do nothing).
#pragma once

namespace ui::qt {

void InstallAccessibleFactory();

}  // namespace ui::qt
