// SPDX-License-Identifier: MIT
// CONFIG.ini as the program reads it at start, and the language its lanId puts in force.
#include "os/app_settings.h"
#include "os/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("CONFIG.ini", data, size);
    os::AppSettings settings(
        {path, fuzz::Folder() + "autostart/", "/nonexistent/varok", "varok-fuzz"});
    const os::AppSettingValues values = settings.LoadAppSettings();
    // Unsigned, so that the sums below say nothing of the values they add up.
    volatile unsigned sink = static_cast<unsigned>(os::LanguageInUse(values.lanId) - 1);
    sink = sink + static_cast<unsigned>(os::LanguageFileFor(values.lanId)[0]);
    os::IniFile ini;
    ini.Load(path);
    sink = sink + static_cast<unsigned>(ini.GetInt("SETTING", "lanId", -1)) +
           static_cast<unsigned>(ini.GetInt("", "", 0));
    ini.SetString("SETTING", "Feedback", "1");
    sink = sink + static_cast<unsigned>(ini.Lines().size());
    (void)sink;
    return 0;
}
