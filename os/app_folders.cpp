#include "os/app_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "os/atomic_file.h"

#ifndef VAROK_INSTALL_DATADIR
#define VAROK_INSTALL_DATADIR "/usr/local/share"
#endif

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

std::string GetDataFolder() {
    DataFolderInputs in;
    in.appFolder = GetAppFolder();
    in.appHasResFolder = IsDirectory(in.appFolder + "res");
    in.varokDataDir = Env("VAROK_DATA_DIR");
    in.xdgDataHome = Env("XDG_DATA_HOME");
    in.home = HomeFolder();
    const std::string folder = ChooseDataFolder(in);
    (void)EnsureDirectory(folder);
    return folder;
}

std::string GetSkinFolder() {
    const std::string beside = GetAppFolder() + "res/";
    if (IsDirectory(beside)) return beside;
    return std::string(VAROK_INSTALL_DATADIR) + "/varok/res/";
}

}  // namespace os
