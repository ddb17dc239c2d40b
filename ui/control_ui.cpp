// SPDX-License-Identifier: MIT
#include "ui/control_ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/container_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"
#include "ui/view.h"

namespace ui {

// Stores a control's properties and reports changes to the view through NotifyChanged, which does
// nothing until a manager is set. Skin attributes arrive as strings in SetAttribute, which keeps
// the raw text and passes parsed values to the same setters that code uses. Most setters return
// early when the value is unchanged, so the view is not told twice. Focus, notifications and name
// lookup go through the manager, and questions about visibility or the virtual window walk up the
// parent links. The parsers at the end turn skin text into numbers, rectangles, colours and flags.
CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The derived parts are already destroyed here, so virtual calls on this object reach only the
    // base versions.
    if (manager_ != nullptr) manager_->ReapObjects(this);
}

void CControlUI::SetName(const std::string& name) {
    if (name == name_) return;
    // The manager is given both the control with its new name and the old one, so the old name is
    // copied before it is overwritten.
    const std::string old = name_;
    name_ = name;
    if (manager_ != nullptr) manager_->NameChanged(this, old);
}

void CControlUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init) {
    // The old manager is told while the old manager and parent links are still in place. Setting
    // the same manager again skips this.
    if (manager_ != nullptr && manager_ != manager) manager_->ReapObjects(this);
    manager_ = manager;
    parent_ = parent;
    if (init && manager_ != nullptr) manager_->InitControls(this, parent);
}

std::string CControlUI::Resolve(const std::string& text) const {
    if (!resourceText_ || text.empty()) return text;
    return CResourceManager::GetInstance()->GetText(text);
}

std::string CControlUI::GetText() const {
    return Resolve(text_);
}

void CControlUI::SetText(const std::string& text) {
    // Compares the stored text, which in language-text mode is the key and not the text shown.
    if (text == text_) return;
    text_ = text;
    NotifyChanged(Property::Text);
}

std::string CControlUI::GetToolTip() const {
    return Resolve(toolTip_);
}

void CControlUI::SetToolTip(const std::string& tip) {
    if (tip == toolTip_) return;
    toolTip_ = tip;
    NotifyChanged(Property::ToolTip);
}

void CControlUI::SetResourceText(bool on) {
    if (on == resourceText_) return;
    // The stored strings stay as they are; only their reading as key or literal changes, so the
    // view has to fetch them again.
    resourceText_ = on;
    NotifyChanged(Property::Text);
    if (!toolTip_.empty()) NotifyChanged(Property::ToolTip);
}

void CControlUI::ReloadText() {
    if (!resourceText_) {
        // A declared name follows the language whatever the control's own text is.
        if (!GetAttribute("accessiblename").empty()) NotifyChanged(Property::Text);
        return;
    }
    NotifyChanged(Property::Text);
    if (!toolTip_.empty()) NotifyChanged(Property::ToolTip);
}

// With the pattern "%s (%d)", the text "Inbox" and the number 3, the result is "Inbox (3)".
std::string CControlUI::GetAccessibleName() const {
    const std::string key = GetAttribute("accessiblename");
    if (key.empty()) return {};
    const std::string pattern = CResourceManager::GetInstance()->GetText(key);
    // One pass over the pattern: a shown text that holds "%d" stays as it is.
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A percent sign before any other character, or at the very end, is copied as it stands.
        if (pattern[i] != '%' || (next != 'd' && next != 's' && next != '%')) {
            name += pattern[i];
            continue;
        }
        name += next == 'd' ? GetAttribute("accessiblenumber") : next == 's' ? GetText() : "%";
        // Skips the character after the percent sign, which is already used up; without this "%%"
        // would be read again from its second half.
        ++i;
    }
    return name;
}

void CControlUI::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    NotifyChanged(Property::Visible);
    if (manager_ == nullptr) return;
    manager_->NeedUpdate();
    if (!visible_) {
        // A hidden control cannot keep the focus; moving it raises "killfocus" as the user
        // would see it.
        for (CControlUI* c = manager_->GetFocus(); c != nullptr; c = c->GetParent()) {
            // The focus may sit on a descendant, so the walk starts at the focused control and
            // looks for this one among its parents.
            if (c == this) {
                manager_->SetFocus(nullptr);
                break;
            }
        }
    }
}

bool CControlUI::IsShown() const {
    for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible_) return false;
        if (const auto* tabs = dynamic_cast<const CTabLayoutUI*>(c->parent_)) {
            // At this point c is a direct child of the tab layout, so its index is the page index,
            // however deep the control that was asked about lies.
            if (!tabs->IsPageShown(tabs->GetItemIndex(c))) return false;
        }
    }
    return true;
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    NotifyChanged(Property::Enabled);
    // Only this control's own focus is dropped, as the enabled flag is not passed down to
    // children.
    if (!enabled_ && manager_ != nullptr && manager_->GetFocus() == this) {
        manager_->SetFocus(nullptr);
    }
}

void CControlUI::SetBkColor(std::uint32_t argb) {
    if (argb == bkColor_) return;
    bkColor_ = argb;
    NotifyChanged(Property::BkColor);
}

void CControlUI::SetBkImage(const std::string& image) {
    if (image == bkImage_) return;
    bkImage_ = image;
    NotifyChanged(Property::Image);
}

void CControlUI::SetFixedWidth(int cx) {
    // Negative sizes are ignored, while 0 is accepted and makes the width flexible again.
    if (cx < 0 || cx == fixedWidth_) return;
    fixedWidth_ = cx;
    NotifyChanged(Property::Position);
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0 || cy == fixedHeight_) return;
    fixedHeight_ = cy;
    NotifyChanged(Property::Position);
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::SetPadding(Rect padding) {
    padding_ = padding;
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::SetPos(Rect rc) {
    // A repeated layout that leaves the control in place therefore tells the view nothing.
    if (rc == pos_) return;
    pos_ = rc;
    NotifyChanged(Property::Position);
}

void CControlUI::SetVirtualWnd(const std::string& name) {
    virtualWnd_ = name;
}

std::string CControlUI::GetVirtualWnd() const {
    for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
        // The nearest name wins: a control's own first, then that of the closest parent.
        if (!c->virtualWnd_.empty()) return c->virtualWnd_;
    }
    return {};
}

void CControlUI::SetAttribute(const std::string& name, const std::string& value) {
    // Stored before the setters run, so a view that reads GetAttribute during their notification
    // sees the new value. Text that fails to parse is stored too, while the property keeps its old
    // value. Direct calls such as SetText do not update this map.
    attributes_[name] = value;
    int n = 0;
    Rect rc;
    std::uint32_t color = 0;
    if (name == "name") {
        SetName(value);
    } else if (name == "text") {
        SetText(value);
    } else if (name == "tooltip") {
        SetToolTip(value);
    } else if (name == "lang") {
        SetResourceText(ParseBool(value));
    } else if (name == "visible") {
        SetVisible(ParseBool(value));
    } else if (name == "enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == "width") {
        if (ParseInt(value, n)) SetFixedWidth(n);
    } else if (name == "height") {
        if (ParseInt(value, n)) SetFixedHeight(n);
    } else if (name == "padding") {
        if (ParseRect(value, rc)) SetPadding(rc);
    } else if (name == "float") {
        float_ = ParseBool(value);
    } else if (name == "pos") {
        if (ParseRect(value, rc)) {
            floatPos_ = rc;
            // The rectangle also fixes the size: "10,20,110,50" gives 100 by 30. An empty or
            // inverted side gives 0, which means flexible.
            SetFixedWidth(rc.Width() > 0 ? rc.Width() : 0);
            SetFixedHeight(rc.Height() > 0 ? rc.Height() : 0);
        }
    } else if (name == "bkcolor") {
        if (ParseColor(value, color)) SetBkColor(color);
    } else if (name == "bkimage") {
        SetBkImage(value);
    } else if (name == "virtualwnd") {
        SetVirtualWnd(value);
    } else if (name == "userdata") {
        SetUserData(value);
    } else {
        // Names are matched by substring, so "hotimage" is reported as an image and "font" as a
        // plain attribute.
        NotifyChanged(name.find("image") != std::string::npos ? Property::Image
                                                              : Property::Attribute);
    }
}

std::string CControlUI::GetAttribute(const std::string& name) const {
    auto it = attributes_.find(name);
    // A missing attribute and one set to an empty value look the same to the caller.
    return it == attributes_.end() ? std::string() : it->second;
}

void CControlUI::SetFocus() {
    if (manager_ != nullptr) manager_->SetFocus(this);
}

bool CControlUI::IsFocused() const {
    return manager_ != nullptr && manager_->GetFocus() == this;
}

void CControlUI::Invalidate() {
    if (manager_ != nullptr) manager_->Invalidate(pos_);
}

void CControlUI::NotifyChanged(Property what) {
    if (manager_ != nullptr) GetView().OnControlChanged(this, what);
}

bool CControlUI::Activate() {
    // Overrides such as CButtonUI's call this first and stop on false. It tests the control's own
    // flags, not those of its parents.
    return IsVisible() && IsEnabled();
}

void CControlUI::DoMouseEnter() {
    if (IsEnabled()) Notify(kNotifyMouseEnter);
}

void CControlUI::DoMouseLeave() {
    if (IsEnabled()) Notify(kNotifyMouseLeave);
}

void CControlUI::Notify(const char* type, os::WParam wParam, os::LParam lParam) {
    if (manager_ != nullptr) manager_->SendNotify(this, type, wParam, lParam);
}

// Leaves argb untouched on failure. "#FF0000" becomes 0xFFFF0000, while "#80FF0000" keeps its
// alpha of 0x80.
bool ParseColor(const std::string& text, std::uint32_t& argb) {
    std::string hex;
    if (text.size() > 1 && text[0] == '#') {
        hex = text.substr(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = text.substr(2);
    } else {
        return false;
    }
    // At most eight digits means the shifts below cannot push a digit out of the 32 bits.
    if (hex.size() != 6 && hex.size() != 8) return false;
    std::uint32_t v = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        // Each digit moves the earlier ones up by four bits: "1A" gives 1, then 16 + 10 = 26.
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    argb = hex.size() == 6 ? (0xFF000000u | v) : v;
    return true;
}

namespace {

// strtoll saturates where the text's number leaves its range, and the clamp then holds it to
// the skin's.
bool ParseNumber(const char* p, const char*& end, int& out) {
    char* stop = nullptr;
    const long long n = std::strtoll(p, &stop, 10);
    // No digits were read; out and end keep their values.
    if (stop == p) return false;
    out = static_cast<int>(std::clamp<long long>(n, -kSkinNumberLimit, kSkinNumberLimit));
    // Callers may pass one variable as both start and end, because p is a copy and only end refers
    // to the caller's pointer.
    end = stop;
    return true;
}

}  // namespace

// Text after the number is ignored, so "12px" gives 12.
bool ParseInt(const std::string& text, int& out) {
    const char* end = nullptr;
    return ParseNumber(text.c_str(), end, out);
}

int SkinInt(const std::string& text) {
    int n = 0;
    return ParseInt(text, n) ? n : 0;
}

// Blanks around the comma are accepted, and text after the second number is ignored. On failure a
// may already have been written.
bool ParsePair(const std::string& text, int& a, int& b) {
    const char* p = text.c_str();
    if (!ParseNumber(p, p, a)) return false;
    while (*p == ' ') ++p;
    if (*p != ',') return false;
    return ParseNumber(p + 1, p, b);
}

bool ParseRect(const std::string& text, Rect& rc) {
    // Numbers are collected here first, so rc changes only when the whole text is valid.
    int v[4];
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        if (!ParseNumber(p, p, v[i])) return false;
        while (*p == ' ') ++p;
        if (i < 3) {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (*p == ' ') ++p;
    // Unlike ParsePair, this refuses trailing text: "1,2,3,4x" fails.
    if (*p != '\0') return false;
    rc = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseBool(const std::string& text) {
    // The match is exact, so any other text, "True" included, counts as false.
    return text == "true" || text == "1";
}

}  // namespace ui
