// SPDX-License-Identifier: MIT
// varokctl: the mouse's settings from the command line, on the program's own libraries.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace {

using varokctl::Command;

// One row per command, in the order --help lists them.
const Command kCommands[] = {
    {"status", "[--json]", "the routes that reach the mouse, its battery, the current profile",
     varokctl::CmdStatus},
    {"reports", "FILE.pro", "print every report an apply of the profile sends, in order, as hex",
     varokctl::CmdReports},
    {"apply", "FILE.pro", "write the profile to the mouse on whichever route is up, every section",
     varokctl::CmdApply},
    {"readback", "[FILE.pro]",
     "read the settings back from the mouse (cable, 2.4 GHz, 4K); save them",
     varokctl::CmdReadback},
    {"profiles", "[--json]",
     "list the profiles of the Data folder's store; the current one is marked",
     varokctl::CmdProfiles},
    {"export", "N FILE.pro", "write profile N of the store to a profile file", varokctl::CmdExport},
    {"import", "FILE.pro", "append a profile file to the store, with its macros",
     varokctl::CmdImport},
    {"macros", "[--json]", "list the macros of the store: name, steps, report words",
     varokctl::CmdMacros},
    {"select", "N", "make profile N current and write it to the mouse", varokctl::CmdSelect},
    {"set", "SETTING [STAGE|BUTTON] VALUE",
     "change one setting of the current profile, a button's function or key, and write it",
     varokctl::CmdSet},
};

void PrintHelp(std::FILE* to) {
    std::fprintf(to, "usage: varokctl COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands) {
        // The widths fit the longest entries: "readback" fills the 8 columns, and the usage of
        // set, 28 characters, leaves one of its 29 free. A longer name or usage in kCommands would
        // push its summary out of line.
        std::fprintf(to, "  %-8s %-29s %s\n", c.name, c.usage, c.summary);
    }
    std::fprintf(to, "  %-8s %-29s %s\n", "--help", "", "show this list");
    // "--version" has 9 characters, one more than the name column. Taking that one from the usage
    // column, 9 + 28 instead of 8 + 29, keeps the summaries aligned.
    std::fprintf(to, "  %-9s %-28s %s\n", "--version", "", "print the version");
    std::fprintf(to,
                 "\nA mouse that is attached but cannot be opened needs the udev rule:\n"
                 "varokctl status says how to install it; see varokctl(1).\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Without a command the list goes to standard error and the exit code is 2, so a script does
    // not mistake it for requested output.
    if (argc < 2) {
        PrintHelp(stderr);
        return varokctl::kExitBadInput;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp(stdout);
        return varokctl::kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("varokctl %s\n", VAROK_VERSION);
        // The flush makes a failed write, to a full disk for instance, show in the exit code;
        // printf alone may only have filled the buffer.
        return std::fflush(stdout) == 0 ? varokctl::kExitOk : varokctl::kExitFailed;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // set lists its settings itself.
        if (argc == 3 && std::strcmp(argv[2], "--help") == 0 && c.run != varokctl::CmdSet) {
            // Reached only when --help is the sole argument after the command. With anything
            // further, the command receives --help like any other argument and judges it itself.
            std::printf("usage: varokctl %s %s\n  %s\n", c.name, c.usage, c.summary);
            return varokctl::kExitOk;
        }
        // Drops the program and command names. For "varokctl export 2 a.pro" argc is 4, so
        // CmdExport gets argc 2 with "2" in argv[0] and "a.pro" in argv[1].
        return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "varokctl: unknown command '%s' (see varokctl --help)\n", argv[1]);
    return varokctl::kExitBadInput;
}
