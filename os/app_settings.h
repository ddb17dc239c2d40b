// SPDX-License-Identifier: MIT
// The program's own settings: CONFIG.ini (GetConfigFile(); section "SETTING", keys
// "lanId", "Startup", "Feedback", "Notifications", "OpenRgbServer", "OpenRgbPort", decimal
// integers) and the autostart entry named by the product string, together with the
// reconciliation of the two at start.
//
// Threads: UI thread only. Failures of the file system are not reported to the user; the
// write functions return them for callers that care.
#pragma once

#include <string>

namespace os {

inline constexpr char kSettingSection[] = "SETTING";
inline constexpr char kLanIdKey[] = "lanId";
inline constexpr char kStartupKey[] = "Startup";
inline constexpr char kFeedbackKey[] = "Feedback";
inline constexpr char kNotificationsKey[] = "Notifications";
inline constexpr char kOpenRgbServerKey[] = "OpenRgbServer";
inline constexpr char kOpenRgbPortKey[] = "OpenRgbPort";
inline constexpr char kAutostartArguments[] = "-auto";

// The three values as the main window remembers them.
struct AppSettingValues {
    int lanId = -1;              // -1: not set; 1 Chinese, 2 English, 3 Polish, 4 Vietnamese
    int startup = 0;             // 0 off; values above 1 stay as read and count as on
    int feedback = -1;           // as read; -1 when absent
    int notifications = 1;       // the desktop's notices: 0 off, anything else (absent too) on
    bool openRgbServer = false;  // OpenRgbServer=1; off when absent or any other value
    int openRgbPort = 0;         // 1-65535 as read; 0 when absent or out of range
};

// The language the desktop asks for, as a lanId: the first of LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG that is set and not empty decides, "pl*" 3 Polish, "vi*" 4 Vietnamese, "zh*" 1
// Chinese, anything else (or none set) 2 English.
int DesktopLanguage();
// The language a stored lanId puts in force, as the lanId that names it: 1 Chinese, 3 Polish,
// 4 Vietnamese; -1 (no lanId stored: the user never chose) the desktop's language; 2 English
// for every other value. The language
// combos of the main window and the About window list the four in this order, so the item that
// shows the language in use is LanguageInUse(lanId) - 1 in both.
int LanguageInUse(int lanId);
// The language file of a lanId, relative to the skin folder: "lan/CN.xml", "lan/EN.xml",
// "lan/PL.xml", "lan/YUENAN.xml"; English for any other value. The one map of the program:
// every window that loads a language goes through it.
const char* LanguageFileFor(int lanId);

class AppSettings {
  public:
    struct Paths {
        std::string configIni;        // the settings file
        std::string autostartFolder;  // where the autostart entry lives
        std::string programPath;      // what the entry starts
        std::string entryName;        // the entry's name (the product string)
    };
    // GetConfigFile(), Autostart::DefaultFolder(), GetProgramPath() and the product string.
    static Paths DefaultPaths();

    explicit AppSettings(Paths paths = DefaultPaths());

    // Reads the three keys (absent: -1; a Startup below 1 becomes 0), then, when the
    // autostart entry exists and starts this program with " -auto" (compared without regard
    // to case), sets startup to 1 and writes Startup=1.
    AppSettingValues LoadAppSettings();

    bool WriteStartupSetting(int value);
    bool WriteFeedbackSetting(int value);
    bool WriteLanguageSetting(int value);
    bool WriteNotificationsSetting(int value);
    bool WriteOpenRgbServerSetting(bool on);

    // Creates or replaces the autostart entry; traces "startup success!!!!!!!!!!!!" or
    // "startup fail!!!!!!!!!!!!". False when the folder cannot be used or the write failed.
    bool EnableAutostart();
    // Removes the entry (whether that worked is not examined); false only when the folder
    // exists but cannot be used. A missing folder is not made.
    bool DisableAutostart();

    // The expected command of the entry: program path + " -auto".
    std::string AutostartData() const;

  private:
    Paths paths_;
};

}  // namespace os
