// SPDX-License-Identifier: MIT
#include "os/app_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "os/app_folders.h"
#include "os/autostart.h"
#include "os/ini_file.h"
#include "os/product.h"
#include "os/text.h"
#include "os/trace.h"

namespace os {

// Turns stored integers into the language and start-up state the program runs with, and keeps the
// settings file in step with the autostart entry. A lanId passes through LanguageInUse before
// LanguageFileFor picks a file, so an unset or unknown id still gives a language. AppSettings
// holds only its paths: a load reads the file afresh, and each setter writes its one key straight
// through. EnableAutostart and DisableAutostart touch the entry but not the Startup key, so a
// caller changing both makes both calls.
int DesktopLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        const std::string_view language(value);
        if (language.starts_with("pl")) return 3;
        if (language.starts_with("vi")) return 4;
        if (language.starts_with("zh")) return 1;
        return 2;
    }
    return 2;
}

int LanguageInUse(int lanId) {
    // Without an installer that asks, the desktop's language is the user's first choice.
    if (lanId == -1) return DesktopLanguage();
    // Ids outside the known set fall back to English, so 0 or 7 gives 2.
    return lanId == 1 || lanId == 3 || lanId == 4 ? lanId : 2;
}

const char* LanguageFileFor(int lanId) {
    switch (LanguageInUse(lanId)) {
        case 1:
            return "lan/CN.xml";
        case 3:
            return "lan/PL.xml";
        case 4:
            return "lan/YUENAN.xml";
        default:
            return "lan/EN.xml";
    }
}

AppSettings::Paths AppSettings::DefaultPaths() {
    return Paths{GetConfigFile(), Autostart::DefaultFolder(), GetProgramPath(), kProductString};
}

AppSettings::AppSettings(Paths paths) : paths_(std::move(paths)) {}

// LoadAppSettings compares this text with the entry's command, so it has to stay in step with what
// EnableAutostart passes to Write.
std::string AppSettings::AutostartData() const {
    return paths_.programPath + " " + kAutostartArguments;
}

AppSettingValues AppSettings::LoadAppSettings() {
    IniFile ini;
    ini.Load(paths_.configIni);
    AppSettingValues v;
    v.lanId = ini.GetInt(kSettingSection, kLanIdKey, -1);
    v.startup = ini.GetInt(kSettingSection, kStartupKey, -1);
    // An absent key reads as -1 and becomes 0 here, while a stored 3 stays 3.
    if (v.startup < 1) v.startup = 0;
    v.feedback = ini.GetInt(kSettingSection, kFeedbackKey, -1);
    v.notifications = ini.GetInt(kSettingSection, kNotificationsKey, 1);
    v.openRgbServer = ini.GetInt(kSettingSection, kOpenRgbServerKey, 0) == 1;
    v.openRgbPort = ini.GetInt(kSettingSection, kOpenRgbPortKey, 0);
    // A stored 70000 becomes 0, the same value as an absent key.
    if (v.openRgbPort < 1 || v.openRgbPort > 65535) v.openRgbPort = 0;

    const Autostart autostart(paths_.autostartFolder);
    std::string data;
    // Filled by Read along with the command; it decides below whether a matching entry is written
    // again.
    bool tryExec = false;
    // Only read: the folder is made when autostart is switched on, not at every start.
    if (autostart.Read(paths_.entryName, data, &tryExec) &&
        EqualsIgnoreCase(Utf8ToUtf16(data), Utf8ToUtf16(AutostartData()))) {
        // The entry wins over the file: a stored 0 or 3 becomes 1. Without a matching entry the
        // stored value stands, so Startup can be 1 with no entry present.
        v.startup = 1;
        WriteStartupSetting(1);
        // An entry of an earlier version names no TryExec and would outlive an uninstall.
        if (!tryExec) (void)EnableAutostart();
    }
    return v;
}

bool AppSettings::WriteStartupSetting(int value) {
    return WriteIniInt(paths_.configIni, kSettingSection, kStartupKey, value);
}

bool AppSettings::WriteFeedbackSetting(int value) {
    return WriteIniInt(paths_.configIni, kSettingSection, kFeedbackKey, value);
}

bool AppSettings::WriteLanguageSetting(int value) {
    return WriteIniInt(paths_.configIni, kSettingSection, kLanIdKey, value);
}

bool AppSettings::WriteNotificationsSetting(int value) {
    return WriteIniInt(paths_.configIni, kSettingSection, kNotificationsKey, value);
}

bool AppSettings::WriteOpenRgbServerSetting(bool on) {
    return WriteIniInt(paths_.configIni, kSettingSection, kOpenRgbServerKey, on ? 1 : 0);
}

bool AppSettings::EnableAutostart() {
    Autostart autostart(paths_.autostartFolder);
    if (!autostart.Open()) return false;
    if (!autostart.Write(paths_.entryName, paths_.programPath, kAutostartArguments)) {
        Trace("startup fail!!!!!!!!!!!!");
        return false;
    }
    Trace("startup success!!!!!!!!!!!!");
    return true;
}

bool AppSettings::DisableAutostart() {
    Autostart autostart(paths_.autostartFolder);
    // Without the folder there is no entry to remove, and switching off must not make it.
    if (struct stat st{}; ::lstat(paths_.autostartFolder.c_str(), &st) != 0 && errno == ENOENT) {
        return true;
    }
    if (!autostart.Open()) return false;
    (void)autostart.Remove(paths_.entryName);
    return true;
}

}  // namespace os
