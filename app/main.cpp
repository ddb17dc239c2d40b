// SPDX-License-Identifier: MIT
// The program's entry: the Qt application, its event loop and view around CProgram.
#include <QApplication>

#include <string>

#include "app/program.h"
#include "os/file_dialog.h"
#include "ui/event_loop.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_file_dialog.h"
#include "ui/qt/qt_view.h"
#include "ui/view.h"

int main(int argc, char** argv) {
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        arguments += ' ';
        arguments += argv[i];
    }

    QApplication application(argc, argv);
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
