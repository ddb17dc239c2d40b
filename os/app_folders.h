// Where the program finds itself, its skins and its data. Every folder is returned as an
// absolute path ending in '/'.
#pragma once

#include <string>

namespace os {

// The folder of the running program file (/proc/self/exe). The run-time libraries are loaded
// from here.
std::string GetAppFolder();

// The full path of the running program file; what the autostart entry starts.
std::string GetProgramPath();

// The Data folder: $VAROK_DATA_DIR when set; else the application folder + "Data/" when a
// "res/" folder stands beside the program (a build tree or an unpacked copy); else
// $XDG_DATA_HOME/varok/Data/ (default ~/.local/share/varok/Data/). The folder is created
// when nothing of that name exists; when that fails the path is returned all the same and
// the reads and writes inside it fail on their own.
std::string GetDataFolder();

// The skin folder: the application folder + "res/" when it exists, else the installed
// <prefix>/share/varok/res/.
std::string GetSkinFolder();

// What the choice of the Data folder depends on, for tests.
struct DataFolderInputs {
    std::string appFolder;  // ends in '/'
    bool appHasResFolder = false;
    std::string varokDataDir;  // empty when unset
    std::string xdgDataHome;   // empty when unset
    std::string home;          // empty when unset
};
// The Data folder for those inputs, ending in '/'; no file system access.
std::string ChooseDataFolder(const DataFolderInputs& in);

}  // namespace os
