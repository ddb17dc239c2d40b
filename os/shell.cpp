// SPDX-License-Identifier: MIT
#include "os/shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace os {

namespace {

// The settings programs of the common desktops, with what opens their mouse page. GNOME first:
// where several are installed it is the most common desktop of them.
const std::vector<std::vector<std::string>> kMouseSettings = {
    {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_mouse"},
    {"kcmshell6", "kcm_mouse"},        {"kcmshell5", "mouse"},
    {"cinnamon-settings", "mouse"},    {"xfce4-mouse-settings"},
    {"mate-mouse-properties"},         {"lxqt-config-input"},
};

bool OnPath(std::string_view pathVariable, const std::string& program) {
    std::string_view rest = pathVariable;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry would mean the working folder, which is no place to take a program from.
        if (!folder.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / program;
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error) &&
                access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // The grandchild is adopted by init, so that no thread of ours has to reap it. A pipe closed
    // on exec tells whether exec worked.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (child == 0) {
        close(status[0]);
        if (fork() == 0) {
            execvp(pointers[0], pointers.data());
            const char failed = 1;
            (void)!write(status[1], &failed, 1);
            _exit(127);
        }
        _exit(0);
    }
    close(status[1]);
    int code = 0;
    waitpid(child, &code, 0);
    char failed = 0;
    const bool execFailed = read(status[0], &failed, 1) == 1;
    close(status[0]);
    return WIFEXITED(code) && WEXITSTATUS(code) == 0 && !execFailed;
}

std::vector<std::string> MouseSettingsCommand(std::string_view pathVariable) {
    for (const std::vector<std::string>& command : kMouseSettings)
        if (OnPath(pathVariable, command[0])) return command;
    return {};
}

bool OpenMouseSettings() {
    const char* path = std::getenv("PATH");
    const std::vector<std::string> command = MouseSettingsCommand(path != nullptr ? path : "");
    return !command.empty() && StartDetached(command);
}

}  // namespace os
