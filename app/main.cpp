// SPDX-License-Identifier: MIT
// The program's entry: the Qt application, its event loop and view around CProgram.
#include <dlfcn.h>

#include <QApplication>

#include <string>
#include <thread>

#include "app/program.h"
#include "os/file_dialog.h"
#include "ui/event_loop.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_file_dialog.h"
#include "ui/qt/qt_view.h"
#include "ui/view.h"

namespace {

// The first text the window lays out waits for fontconfig to read its configuration and
// caches, some 10 ms on the way to the first frame. Qt's platform plugin reads it only once the
// window's first text needs a font; fontconfig reads it once per process, so a thread can read
// it while the application object is being made, which takes longer. Qt links fontconfig, so
// its FcInit is in the process already; without it there is nothing to do.
std::thread ReadFontConfiguration() {
    using FcInit = int (*)();
    auto init = reinterpret_cast<FcInit>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init == nullptr) return {};
    return std::thread([init] { init(); });
}

}  // namespace

int main(int argc, char** argv) {
    std::thread fonts = ReadFontConfiguration();
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        arguments += ' ';
        arguments += argv[i];
    }

    QApplication application(argc, argv);
    // Done by now as a rule; fontconfig is thread-safe, and the window's first text waits here
    // rather than in fontconfig.
    if (fonts.joinable()) fonts.join();
    // Closing the last widget must not end the program: it lives on in the tray. The main
    // window ends it itself (its close button without a tray, the tray's "exit").
    QApplication::setQuitOnLastWindowClosed(false);
    ui::qt::CQtEventLoop loop;
    ui::qt::CQtView view;
    ui::SetView(&view);
    ui::qt::CQtFileDialog files(view);
    os::SetFileDialog(&files);

    app::CProgram::Options options;
    app::CProgram program(std::move(options));
    const int code = program.Run(arguments);

    os::SetFileDialog(nullptr);
    ui::SetView(nullptr);
    return code;
}
