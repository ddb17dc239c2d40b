// SPDX-License-Identifier: MIT
#include "os/app_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "os/atomic_file.h"

namespace os {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return home;
}

}  // namespace

std::string GetProgramPath() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string();
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string GetAppFolder() {
    const std::string exe = GetProgramPath();
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string ChooseDataFolder(const DataFolderInputs& in) {
    if (!in.varokDataDir.empty()) return WithSlash(in.varokDataDir);
    if (in.appHasResFolder) return in.appFolder + "Data/";
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (!in.xdgDataHome.empty() && in.xdgDataHome.front() == '/') {
        return WithSlash(in.xdgDataHome) + "varok/Data/";
    }
    return WithSlash(in.home.empty() ? std::string("/tmp") : in.home) + ".local/share/varok/Data/";
}

std::string ResolveDataFolder(DataFolderInputs in, bool& fellBack) {
    fellBack = false;
    const std::string folder = ChooseDataFolder(in);
    if (EnsureDirectory(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
    // An unpacked copy in a read-only folder would otherwise lose every setting; one the user
    // named is kept, so that its failures show.
    if (!in.varokDataDir.empty() || !in.appHasResFolder) return folder;
    in.appHasResFolder = false;
    fellBack = true;
    const std::string xdg = ChooseDataFolder(in);
    (void)EnsureDirectory(xdg);
    return xdg;
}

std::string ChooseConfigFile(const DataFolderInputs& in) {
    if (!in.varokDataDir.empty() || in.appHasResFolder) return ChooseDataFolder(in) + "CONFIG.ini";
    if (!in.xdgConfigHome.empty() && in.xdgConfigHome.front() == '/') {
        return WithSlash(in.xdgConfigHome) + "varok/CONFIG.ini";
    }
    return WithSlash(in.home.empty() ? std::string("/tmp") : in.home) + ".config/varok/CONFIG.ini";
}

std::string ResolveConfigFile(const DataFolderInputs& in) {
    const std::string file = ChooseConfigFile(in);
    if (!in.varokDataDir.empty() || in.appHasResFolder) return file;
    (void)EnsureDirectory(file.substr(0, file.rfind('/') + 1));
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT) return file;
    const std::string old = ChooseDataFolder(in) + "CONFIG.ini";
    if (::lstat(old.c_str(), &st) != 0) return file;
    // A failed move (another file system, a read-only folder) keeps the old file in use
    // rather than starting again from defaults.
    return ::rename(old.c_str(), file.c_str()) == 0 ? file : old;
}

namespace {

DataFolderInputs CurrentInputs() {
    DataFolderInputs in;
    in.appFolder = GetAppFolder();
    in.appHasResFolder = IsDirectory(in.appFolder + "res");
    in.varokDataDir = Env("VAROK_DATA_DIR");
    in.xdgDataHome = Env("XDG_DATA_HOME");
    in.xdgConfigHome = Env("XDG_CONFIG_HOME");
    in.home = HomeFolder();
    return in;
}

std::atomic<bool> gDataFolderFellBack{false};

}  // namespace

std::string GetDataFolder() {
    bool fellBack = false;
    const std::string folder = ResolveDataFolder(CurrentInputs(), fellBack);
    gDataFolderFellBack = fellBack;
    return folder;
}

bool DataFolderFellBack() {
    return gDataFolderFellBack;
}

std::string GetConfigFile() {
    DataFolderInputs in = CurrentInputs();
    bool fellBack = false;
    (void)ResolveDataFolder(in, fellBack);
    // The copy that could not keep its Data folder keeps its settings file where the data went.
    if (fellBack) {
        in.appHasResFolder = false;
        return ChooseDataFolder(in) + "CONFIG.ini";
    }
    return ResolveConfigFile(in);
}

std::string ChooseSkinFolder(const std::string& appFolder, bool appHasResFolder) {
    if (appHasResFolder) return appFolder + "res/";
    // Installed, the program folder is <prefix>/lib/varok/ whatever the prefix was when the
    // tree was configured, so the skins are found from where the program stands and a copy
    // installed or moved elsewhere still finds them.
    std::string prefix = appFolder;
    for (int up = 0; up < 2 && prefix.size() > 1; ++up) {
        prefix.pop_back();
        prefix.erase(prefix.rfind('/') + 1);
    }
    if (prefix.empty()) prefix = "/";
    return prefix + "share/varok/res/";
}

std::string GetSkinFolder() {
    const std::string app = GetAppFolder();
    return ChooseSkinFolder(app, IsDirectory(app + "res"));
}

}  // namespace os
