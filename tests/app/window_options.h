// SPDX-License-Identifier: MIT
// The main window's options as the application tests make it: its settings file, autostart
// folder and Data folder inside `folder`, a hook folder that holds no library, the build's
// driver library, no device notices (they would watch the machine's own devices) and the
// keyboard layout the test chooses rather than the display's. Tests
// add what they need on top (a clock, no worker, a tray answer).
#pragma once

#include <initializer_list>
#include <memory>

#include "app/main_wnd.h"
#include "model/profile_store.h"
#include "os/product.h"
#include "tests/os/temp_folder.h"

namespace app_test {

inline app::CMainWnd::Options WindowOptions(const testing_support::TempFolder& folder) {
    app::CMainWnd::Options o;
    o.settings.configIni = folder / "Data/CONFIG.ini";
    o.settings.autostartFolder = folder / "autostart/";
    o.settings.programPath = "/opt/varok/varok";
    o.settings.entryName = os::kProductString;
    o.hookFolder = folder / "no-hook/";
    o.device.dataFolder = folder / "Data/";
    o.device.driverFolder = VAROK_APP_DIR;
    o.deviceNotices = false;
    o.followKeyboardLayout = false;
    return o;
}

// Factory profiles of these names, in this order.
inline model::ProfileList NamedProfiles(std::initializer_list<const char16_t*> names) {
    model::ProfileList list;
    for (const char16_t* name : names) {
        auto profile = std::make_unique<model::ProfileSettings>();
        profile->ResetToFactory();
        profile->SetName(name);
        list.push_back(std::move(profile));
    }
    return list;
}

}  // namespace app_test
