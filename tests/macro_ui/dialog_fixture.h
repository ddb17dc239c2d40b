// SPDX-License-Identifier: MIT
// What the tests of the macro dialogs share: the shipped skins and English texts, a US
// keyboard layout, a manual event loop on a virtual clock, an owner window, and a user who
// takes turns on the dialog the code under test runs modally. Between two turns the loop
// dispatches everything the previous turn posted (hook events, closes).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macro/macro_store.h"
#include "os/clock.h"
#include "os/keyboard_layout.h"
#include "ui/control_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/window_wnd.h"

namespace macro_test {

// Stands in for the main window that owns the dialogs.
class OwnerWindow : public ui::CWindowWnd {
  public:
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// A store of macros named as given, in that order; never saved.
inline std::unique_ptr<macro::MacroStore> StoreOf(const std::vector<std::u16string>& names) {
    auto store = std::make_unique<macro::MacroStore>("/nonexistent/varok-test/");
    for (const std::u16string& name : names) {
        macro::MacroRecord record;
        record.SetName(name);
        store->Append(record);
    }
    return store;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CResourceManager::GetInstance()->Reset();
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml"));
        os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
        owner_.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 600);
    }
    void TearDown() override {
        loop_.SetIdleHandler(nullptr);
        owner_.DestroyWindow();
        loop_.RunUntilIdle();
        os::KeyboardLayout::SetCurrent(nullptr);
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
    }

    // One turn of the user on the open dialog of type T.
    template <class T>
    using Turn = std::function<void(T& dialog, ui::CPaintManagerUI& pm)>;

    // Runs `open` (which shows a T modally) while the user takes `turns` in order, one each
    // time the dialog waits for input; the last turn has to end the dialog. Returns what
    // `open` returned.
    template <class T>
    bool WithUser(const std::function<bool()>& open, const std::vector<Turn<T>>& turns) {
        std::size_t taken = 0;
        loop_.SetIdleHandler([&](int depth) {
            auto* dialog = dynamic_cast<T*>(ui::CWindowWnd::CurrentModal());
            if (depth != 1 || dialog == nullptr || taken >= turns.size()) return false;
            turns[taken++](*dialog, *dialog->GetPaintManager());
            return true;
        });
        const bool result = open();
        loop_.SetIdleHandler(nullptr);
        EXPECT_EQ(taken, turns.size()) << "the dialog was not shown, or ended before the user";
        return result;
    }

    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    OwnerWindow owner_;
};

// The user's click on the control of that name.
inline void Click(ui::CPaintManagerUI& pm, const std::string& name) {
    ui::CControlUI* control = pm.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->Activate()) << name;
}

}  // namespace macro_test
