// The message box moved into the window library (ui/msg_wnd.h) so that the device page's
// dialogs can ask through it as well; the shell keeps its old name for it.
#pragma once

#include "ui/msg_wnd.h"

namespace app {

using ui::CMsgWnd;

}  // namespace app
