// SPDX-License-Identifier: MIT
// The program's entry: the Qt application, its event loop and view around CProgram.
// Exit codes: 0 after a normal end, 1 for a later copy, 2 when the main window could not be
// built or no display could be reached, 3 when the Data folder could not be owned.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "os/desktop_notices.h"
#include "os/file_dialog.h"
#include "os/mouse_bus.h"
#include "ui/event_loop.h"
#include "ui/qt/dbus_mouse_bus.h"
#include "ui/qt/dbus_notices.h"
#include "ui/qt/desktop_identity.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_file_dialog.h"
#include "ui/qt/qt_view.h"
#include "ui/view.h"

namespace {

QtMessageHandler g_qtMessages = nullptr;
// What a start that reaches no display ends with: 2, or the reason it would have ended anyway.
int g_noDisplayCode = 2;

// Qt ends a start that cannot reach its display, or load any platform, with a fatal message
// and abort(): a crash and a core dump for an everyday mistake such as a missing DISPLAY.
// Nothing is open yet, so the program says what Qt said and ends with exit code 2.
void EndOnFatalStartMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type != QtFatalMsg) {
        g_qtMessages(type, context, message);
        return;
    }
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::_Exit(g_noDisplayCode);
}

// --help and --version are answered before anything of the program starts: no display, no
// Data folder, no word to a running copy. The exit code, or -1 when the program is to start.
int AnswerQuestion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: varok [-auto]\n\n"
                "Configures the Varok Pro Gaming mouse. One copy runs per user: a later start\n"
                "brings the running one to the front and ends.\n\n"
                "  -auto      what the autostart entry passes; the program starts as without it\n"
                "  --help     show this text\n"
                "  --version  print the version\n\n"
                "varokctl(1) changes the settings from the command line; see varok(1).\n");
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("varok %s\n", VAROK_VERSION);
        } else {
            continue;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int code = AnswerQuestion(argc, argv); code >= 0) return code;

    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        arguments += ' ';
        arguments += argv[i];
    }

    app::CProgram program{app::CProgram::Options{}};
    // Before the display: a later copy hands over to the first and ends even when it could
    // not have reached the display at this moment.
    if (program.IsLaterCopy()) return 1;
    // Said on standard error already; the message box follows when a display is there.
    if (program.DataFolderRefused()) g_noDisplayCode = 3;

    g_qtMessages = qInstallMessageHandler(EndOnFatalStartMessage);
    // On X11, Qt hands a window's pixels to the server through shared memory, and before it
    // paints again where it last did it waits for the server to have read them: a round trip,
    // which also wakes Qt's X reader thread, for every frame of the charging bar. Pixels sent
    // in the request itself need no such wait, and the steady repaints here are a few small
    // rectangles. Qt reads the switch when it connects; the processes the program starts
    // (the browser) do not inherit it.
    const bool ownShmSwitch = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (ownShmSwitch) qputenv("QT_XCB_NO_MITSHM", "1");
    ui::qt::DesktopIdentity identity(argc, argv);
    QApplication application(identity.Argc(), identity.Argv());
    if (ownShmSwitch) qunsetenv("QT_XCB_NO_MITSHM");
    qInstallMessageHandler(g_qtMessages);
    ui::qt::DesktopIdentity::Apply();
    // Closing the last widget must not end the program: it lives on in the tray. The main
    // window ends it itself (its close button without a tray, the tray's "exit").
    QApplication::setQuitOnLastWindowClosed(false);
    ui::qt::CQtEventLoop loop;
    ui::qt::CQtView view;
    ui::SetView(&view);
    ui::qt::CQtFileDialog files(view);
    os::SetFileDialog(&files);
    ui::qt::DBusNotices notices;
    os::SetDesktopNotices(&notices);
    ui::qt::DBusMouseBus mouseBus;
    os::SetMouseBus(&mouseBus);

    const int code = program.Run(arguments);

    os::SetMouseBus(nullptr);
    os::SetDesktopNotices(nullptr);
    os::SetFileDialog(nullptr);
    ui::SetView(nullptr);
    return code;
}
