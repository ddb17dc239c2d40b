// SPDX-License-Identifier: MIT
// Where the program finds itself, its skins, its data and its settings file. Every folder is
// returned as an absolute path ending in '/'. Any thread.
#pragma once

#include <string>

namespace os {

// The folder of the running program file (/proc/self/exe). The run-time libraries are loaded
// from here.
std::string GetAppFolder();

// The full path of the running program file; what the autostart entry starts.
std::string GetProgramPath();

// The Data folder: $VAROK_DATA_DIR when set; else the application folder + "Data/" when a
// "res/" folder stands beside the program (a build tree or an unpacked copy) and that folder
// can be made and written; else $XDG_DATA_HOME/varok/Data/ (default
// ~/.local/share/varok/Data/). The folder is created when nothing of that name exists; when
// that fails the path is returned all the same and the reads and writes inside it fail on
// their own.
std::string GetDataFolder();

// Whether GetDataFolder() passed over the application folder's Data/ because it could not be
// made or written (an unpacked copy in a read-only folder), so that the user can be told
// where the settings went.
bool DataFolderFellBack();

// CONFIG.ini: in the Data folder for a build tree, an unpacked copy or $VAROK_DATA_DIR; an
// installed program keeps it in $XDG_CONFIG_HOME/varok/ (default ~/.config/varok/), and
// moves it there once from the installed Data folder, where it was kept before.
std::string GetConfigFile();

// The skin folder: the application folder + "res/" when it exists, else that of an installed
// program, whose folder is <prefix>/lib/varok/: <prefix>/share/varok/res/, found from the
// program's own folder rather than from the prefix the tree was configured for.
std::string GetSkinFolder();
// The skin folder for an application folder (ending in '/'); no file system access.
std::string ChooseSkinFolder(const std::string& appFolder, bool appHasResFolder);

// What the choice of the Data folder depends on, for tests.
struct DataFolderInputs {
    std::string appFolder;  // ends in '/'
    bool appHasResFolder = false;
    std::string varokDataDir;   // empty when unset
    std::string xdgDataHome;    // empty when unset
    std::string xdgConfigHome;  // empty when unset
    std::string home;           // empty when unset
};
// The Data folder for those inputs, ending in '/'; no file system access.
std::string ChooseDataFolder(const DataFolderInputs& in);
// The Data folder for those inputs as GetDataFolder() settles it: made when missing, and the
// XDG one in place of the application's when that cannot be made or written (`fellBack`
// then true).
std::string ResolveDataFolder(DataFolderInputs in, bool& fellBack);
// CONFIG.ini for those inputs; no file system access.
std::string ChooseConfigFile(const DataFolderInputs& in);
// CONFIG.ini for those inputs as GetConfigFile() settles it: its folder made, and the file
// moved from the installed Data folder when only that one exists.
std::string ResolveConfigFile(const DataFolderInputs& in);

}  // namespace os
