// SPDX-License-Identifier: MIT
// The commands of varokctl. Each takes the arguments after its own name and returns the
// process exit code: 0 done, 1 failed, 2 bad arguments or a bad file. Output goes to
// standard output, every message to standard error.
#pragma once

namespace varokctl {

using CommandFn = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    const char* usage;    // arguments, e.g. "FILE.pro"
    const char* summary;  // one line for --help
    CommandFn run;
};

int CmdReports(int argc, char** argv);
int CmdApply(int argc, char** argv);
int CmdReadback(int argc, char** argv);
int CmdProfiles(int argc, char** argv);
int CmdExport(int argc, char** argv);
int CmdImport(int argc, char** argv);
int CmdMacros(int argc, char** argv);
int CmdSelect(int argc, char** argv);
int CmdStatus(int argc, char** argv);
int CmdSet(int argc, char** argv);

}  // namespace varokctl
