#include "page/rv_5_page.h"

#include <hidapi.h>

#include <cstdio>

#include "device/link_messages.h"
#include "device/mouse_ids.h"
#include "model/profile_settings.h"
#include "os/app_folders.h"
#include "os/text.h"
#include "os/trace.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/event_loop.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/progress_ui.h"
#include "ui/resource_manager.h"
#include "ui/slider_ui.h"

namespace page {

namespace {

constexpr int kProfileRowHeight = 22;

std::string Numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::string Text(const char* key) {
    return ui::CResourceManager::GetInstance()->GetText(key);
}

// Section switches and the container each one shows while checked. The report-rate switch
// is not here: its container depends on the link.
constexpr std::pair<const char*, const char*> kSectionSwitches[] = {
    {"rv_5_check_button", "rv_5_hor_button"},
    {"rv_5_check_profile", "rv_5_ver_profile"},
    {"rv_5_check_power", "rv_5_ver_power"},
    {"rv_5_check_dpi", "rv_5_ver_dpi"},
    {"rv_5_check_light", "rv_5_ver_light"},
    {"rv_5_check_mouse_attribute", "rv_5_ver_mouse_attribute"},
    {"rv_5_check_power_setting", "rv_5_ver_power_setting"},
    {"rv_5_check_lift_of_distance", "rv_5_hor_lift_of_distance"},
    {"rv_5_check_key_debounce", "rv_5_hor_key_debounce"},
    {"rv_5_check_ripple_control", "rv_5_hor_ripple_control"},
    {"rv_5_check_angle_snap", "rv_5_hor_angle_snap"},
    {"rv_5_check_motion_sync", "rv_5_hor_motion_sync"},
};

}  // namespace

CRV_5_Page::CRV_5_Page() : CRV_5_Page(Options{}) {}

CRV_5_Page::CRV_5_Page(Options options)
    : options_(std::move(options)),
      store_(options_.dataFolder.empty() ? os::GetDataFolder() : options_.dataFolder),
      macros_(options_.dataFolder.empty() ? os::GetDataFolder() : options_.dataFolder) {}

CRV_5_Page::~CRV_5_Page() {
    // The worker may be writing through the driver library: it ends first.
    worker_.reset();
    workerHost_.reset();
    const platform::DriverEntryPoints& driver = driver_.EntryPoints();
    if (driver.Close_FeatureDevice) driver.Close_FeatureDevice();
    if (driver.Close_DevMonitor) driver.Close_DevMonitor();
    link_.reset();
    driver_.Unload();
}

void CRV_5_Page::Initialise() {
    // The handlers of the page's controls (buttons, DPI, profiles, lighting, power) bind here
    // as they are written; until then the page takes their notifications and leaves them
    // alone. Only the apply buttons and the section switches act.
    BindNotify(ui::kNotifyClick, "rv_5_apply_btn", [this](ui::TNotifyUI&) { RequestApply(); });
    BindNotify(ui::kNotifyClick, "rv_5_btn_apply_dpi", [this](ui::TNotifyUI&) { RequestApply(); });
    for (const auto& [check, container] : kSectionSwitches) {
        const std::string target = container;
        BindNotify(ui::kNotifyCheckClick, check,
                   [this, target](ui::TNotifyUI& msg) { SetVisible(target, msg.wParam != 0); });
    }
    for (const char* type :
         {ui::kNotifyClick, ui::kNotifySelectChanged, ui::kNotifyItemSelect, ui::kNotifyCheckClick,
          ui::kNotifyKillFocus, ui::kNotifyTimer, ui::kNotifyValueChanged, ui::kNotifyMouseEnter,
          ui::kNotifyMouseLeave, ui::kNotifyReturn, ui::kNotifyTextChanged}) {
        BindNotify(type, [](ui::TNotifyUI&) {});
    }

    os::Clock& clock = options_.clock != nullptr ? *options_.clock : os::ProcessClock();
    StartWorker(clock);
    const std::string folder =
        options_.driverFolder.empty() ? os::GetAppFolder() : options_.driverFolder;
    driver_.LoadFrom(folder);
    link_ = std::make_unique<device::LinkState>(
        links_, state_, *this, mainWindow_, driver_.IsLoaded() ? &driver_.EntryPoints() : nullptr,
        clock);
}

void CRV_5_Page::StartWorker(os::Clock& clock) {
    ui::IEventLoop* loop = ui::GetEventLoop();
    if (loop == nullptr || worker_ || !options_.worker) return;
    channel_ =
        std::make_unique<device::ReportChannel>(links_, driver_.EntryPoints(), clock, noBluetooth_);
    workerHost_ = std::make_unique<PageWorkerHost>(
        loop->Queue(),
        PageWorkerHost::Handlers{
            [this](device::BusyIndicator which, bool shown) {
                SetVisible(which == device::BusyIndicator::kApply ? "apply_ring" : "query_ring",
                           shown);
            },
            [this] { RefreshPage(); }, [this] { SaveStore(); }});
    worker_ = std::make_unique<device::ApplyWorker>(state_, *channel_, links_, noBluetooth_,
                                                    *workerHost_, mainWindow_, clock);
    worker_->Start();
}

void CRV_5_Page::StartPage() {
    {
        std::lock_guard lock(state_.mutex);
        state_.writeAll = true;
    }
    LoadProfiles();
    macros_.LoadMacros();
    FillProfileList();
    {
        std::lock_guard lock(state_.mutex);
        state_.current = profiles_.empty() ? nullptr : profiles_[currentIndex_].get();
        if (state_.current != nullptr) state_.deviceCopy = *state_.current;
    }
    RefreshPage();
    if (link_) link_->Start(BluetoothPresent());
}

void CRV_5_Page::LoadProfiles() {
    profiles_.clear();
    header_ = model::StoreHeader{};
    store_.LoadStore(profiles_, header_, os::Utf8ToUtf16(Text("add_profile_text")));
    currentIndex_ = header_.SelectedIndex(profiles_.size());
}

void CRV_5_Page::FillProfileList() {
    auto* list = Find<ui::CListUI>("rv_5_list_profile");
    if (list == nullptr) return;
    list->RemoveAll();
    for (const auto& profile : profiles_) {
        auto* row = new ui::CListLabelElementUI;
        row->SetText(os::Utf16ToUtf8(profile->Name()));
        row->SetFixedHeight(kProfileRowHeight);
        list->Add(row);
    }
    list->SelectItem(static_cast<int>(currentIndex_), false, false);
}

bool CRV_5_Page::BluetoothPresent() const {
    if (hid_init() != 0) return false;
    hid_device_info* found = hid_enumerate(device::kBleVendorId, device::kBleProductId);
    const bool present = found != nullptr;
    hid_free_enumeration(found);
    return present;
}

void CRV_5_Page::RefreshPage() {
    model::ProfileSettings copy;
    {
        std::lock_guard lock(state_.mutex);
        if (state_.current == nullptr) return;
        copy = *state_.current;
    }
    UpdateLightSections();
    ShowIndicator(device::Indicator::kWired, links_.wiredLink == device::kWiredAttached);
    ShowIndicator(device::Indicator::kWireless, links_.wirelessLink != 0);
    ShowIndicator(device::Indicator::kWireless4k,
                  links_.wireless4kLinkA != 0 || links_.wireless4kLinkB != 0);
    ShowIndicator(device::Indicator::kBluetooth, links_.bleLink != 0);
    SelectDpiStage(copy.dpiStage);
    if (auto* combo = Find<ui::CComboUI>("rv_5_combo_light"))
        combo->SelectItem(copy.lightMode, false, false);
    if (auto* slider = Find<ui::CSliderUI>("rv_5_slider_brightness"))
        slider->SetValue(copy.lightBrightness);
    if (auto* slider = Find<ui::CSliderUI>("rv_5_slider_breathspeed"))
        slider->SetValue(copy.lightSpeed);
    if (auto* button = Find("rv_5_btn_light_color")) {
        button->SetBkColor(0xFF000000u | model::RgbOf(copy.lightColor));
    }
    SelectReportRate(copy.reportRate);
    SelectReportRateHs(copy.reportRateHs);
    const std::pair<const char*, int> pairs[] = {
        {"rv_5_option_lift_of_distance_%d", copy.liftOffDistance},
        {"rv_5_option_ripple_control_%d", copy.rippleControl},
        {"rv_5_option_angle_snap_%d", copy.angleSnap},
        {"rv_5_option_motion_sync_%d", copy.motionSync},
    };
    for (const auto& [format, value] : pairs) {
        if (value >= 0 && value < 2) SelectOption(Numbered(format, value + 1), true);
    }
    char text[160];
    if (auto* slider = Find<ui::CSliderUI>("rv_5_slider_light_off"))
        slider->SetValue(copy.lightOffTimer);
    if (auto* label = Find("rv_5_label_light_off")) {
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_1_text").c_str(),
                      15 * copy.lightOffTimer, Text("sleep_timer_4_text").c_str());
        label->SetText(text);
    }
    if (auto* slider = Find<ui::CSliderUI>("rv_5_slider_sleep_timer"))
        slider->SetValue(copy.sleepTimer);
    if (auto* label = Find("rv_5_label_sleep_timer")) {
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_3_text").c_str(),
                      copy.sleepTimer, Text("sleep_timer_2_text").c_str());
        label->SetText(text);
    }
    if (auto* slider = Find<ui::CSliderUI>("rv_5_slider_key_debounce"))
        slider->SetValue(copy.keyDebounce);
    if (auto* label = Find("rv_5_label_key_debounce")) {
        std::snprintf(text, sizeof text, "%d MS", 2 * copy.keyDebounce);
        label->SetText(text);
    }
}

void CRV_5_Page::RequestApply() {
    os::PostMessage(mainWindow_, device::kMsgRequestApply, 0, 0);
}

void CRV_5_Page::UpdateLightSections() {
    int mode = 0;
    {
        std::lock_guard lock(state_.mutex);
        if (state_.current != nullptr) mode = state_.current->lightMode;
    }
    bool brightness = false, speed = false, colour = false;
    switch (mode) {
        case 1:
            brightness = colour = true;
            break;
        case 2:
            speed = colour = true;
            break;
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            speed = true;
            break;
        case 5:
            brightness = true;
            break;
        default:
            break;
    }
    SetVisible("rv_5_ver_brightness", brightness);
    SetVisible("rv_5_ver_breathspeed", speed);
    SetVisible("rv_5_hor_light_color", colour);
}

void CRV_5_Page::OnDriverEvent(std::uint32_t word) {
    if (link_) link_->OnDriverEvent(word);
}

void CRV_5_Page::OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name) {
    if (link_) link_->OnDeviceInterfaceChange(kind, name);
}

bool CRV_5_Page::OnTimer(std::uintptr_t id) {
    if (id == device::kTimerApplyDebounce) {
        os::KillTimer(mainWindow_, id);
        RequestApply();
        return true;
    }
    if (id == device::kTimerScrollSettings) {
        os::KillTimer(mainWindow_, id);
        if (auto* column = Find<ui::CContainerUI>("rv_5_ver_setting")) column->EndDown();
        return true;
    }
    return link_ ? link_->OnTimer(id) : false;
}

void CRV_5_Page::AssignButtonFunction(const std::string& name) {
    // The button-function catalogue binds here; until then a menu choice changes nothing.
    os::Trace("AssignButtonFunction %s\r\n", name.c_str());
}

void CRV_5_Page::SetVisible(const std::string& name, bool visible) const {
    if (auto* control = Find(name)) control->SetVisible(visible);
}

void CRV_5_Page::SelectOption(const std::string& name, bool selected) const {
    if (auto* option = Find<ui::COptionUI>(name)) option->Selected(selected, false);
}

void CRV_5_Page::ShowIndicator(device::Indicator which, bool shown) {
    switch (which) {
        case device::Indicator::kWired:
            SetVisible("rv_5_wired", shown);
            break;
        case device::Indicator::kWireless:
            SetVisible("rv_5_wireless", shown);
            break;
        case device::Indicator::kWireless4k:
            SetVisible("rv_5_wireless_4k", shown);
            break;
        case device::Indicator::kBluetooth:
            SetVisible("rv_5_BLE", shown);
            break;
    }
}

void CRV_5_Page::SetBatteryProgress(int percent) {
    if (auto* progress = Find<ui::CProgressUI>("rv_5_progress_power")) progress->SetValue(percent);
}

void CRV_5_Page::ShowBatteryPercent(int percent) {
    if (auto* label = Find("rv_5_label_power")) label->SetText(Numbered("%d%%", percent));
}

void CRV_5_Page::ShowBatteryCharging() {
    if (auto* label = Find("rv_5_label_power")) label->SetText(Text("charging_text"));
}

void CRV_5_Page::ClearBatteryLabel() {
    if (auto* label = Find("rv_5_label_power")) label->SetText({});
}

void CRV_5_Page::RefreshRouteControls() {
    const bool wiredOrReceiver = links_.wiredLink == device::kWiredAttached ||
                                 links_.wirelessLink != 0 || links_.wireless4kLinkA != 0 ||
                                 links_.wireless4kLinkB != 0;
    auto* prate = Find<ui::CCheckBoxUI>("rv_5_check_prate");
    auto* debounce = Find<ui::CCheckBoxUI>("rv_5_check_key_debounce");
    if (wiredOrReceiver) {
        if (prate != nullptr) {
            prate->SetCheck(false);
            prate->SetVisible(true);
        }
        if (debounce != nullptr) debounce->SetVisible(true);
        SetVisible("rv_5_ver_prate", false);
        SetVisible("rv_5_ver_prate_hs", false);
    } else if (links_.bleLink != 0) {
        if (prate != nullptr) {
            prate->SetCheck(false);
            prate->SetVisible(false);
        }
        if (debounce != nullptr) {
            debounce->SetCheck(false);
            debounce->SetVisible(false);
        }
        SetVisible("rv_5_ver_prate", false);
        SetVisible("rv_5_ver_prate_hs", false);
        SetVisible("rv_5_hor_key_debounce", false);
    }
}

void CRV_5_Page::SelectDpiStage(int stage) {
    if (stage >= 0 && stage < static_cast<int>(model::kDpiStageCount))
        SelectOption(Numbered("rv_5_option_dpi_step_%d", stage + 1), true);
}

void CRV_5_Page::SelectReportRate(int choice) {
    if (choice >= 0 && choice < 4) SelectOption(Numbered("rv_5_btn_prate_%d", choice + 1), true);
}

void CRV_5_Page::SelectReportRateHs(int choice) {
    if (choice >= 0 && choice < 7) SelectOption(Numbered("rv_5_btn_prate_hs_%d", choice + 1), true);
}

void CRV_5_Page::SelectLightMode(int mode) {
    if (auto* combo = Find<ui::CComboUI>("rv_5_combo_light")) combo->SelectItem(mode, false, false);
    UpdateLightSections();
}

void CRV_5_Page::SaveStore() {
    store_.SaveStore(profiles_, header_);
}

}  // namespace page
