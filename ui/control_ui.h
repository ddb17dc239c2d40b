// SPDX-License-Identifier: MIT
// The base of every control of a skinned window: a plain C++ object in a tree that the
// window's paint manager owns. Properties are kept here; the view (ui/view.h) is told of every
// change so that it can mirror the control, and headless nothing else happens.
//
// Ownership: a container owns its children; the paint manager owns the root. A control that
// is not in a tree is owned by whoever made it (the skin builder hands it over).
// Threads: UI thread only, like everything that touches a control.
// Texts are UTF-8. Colours are 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ui/ui_defs.h"

namespace ui {

class CPaintManagerUI;
class CContainerUI;

// What changed, as the view is told of it.
enum class Property {
    Text,  // text, language-text mode or the language itself
    ToolTip,
    Visible,
    Enabled,
    BkColor,
    Image,     // any image attribute
    Selected,  // option, check box, list or combo selection, tab page
    Value,     // slider and progress value, palette colour
    Range,     // slider and progress bounds
    Items,     // children added, removed or moved
    Position,  // the control's rectangle
    Scroll,    // scroll position of a container or list
    Focus,
    Caret,      // caret or selection of an edit
    Attribute,  // any other attribute
};

class CControlUI {
  public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The skin element name of the kind ("Button", "Option", ...).
    virtual const char* GetClass() const { return "Control"; }

    const std::string& GetName() const { return name_; }
    // Renaming keeps the paint manager's name lookup up to date.
    void SetName(const std::string& name);

    CPaintManagerUI* GetManager() const { return manager_; }
    CContainerUI* GetParent() const { return parent_; }
    // Called by containers and the paint manager when the control enters a tree.
    virtual void SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init = true);

    // Text as shown: in language-text mode the stored text is a key and this returns the
    // language text of the key (the key itself when the language file lacks it).
    virtual std::string GetText() const;
    // The stored text (the key in language-text mode).
    const std::string& GetTextKey() const { return text_; }
    virtual void SetText(const std::string& text);
    std::string GetToolTip() const;
    void SetToolTip(const std::string& tip);
    // Language-text mode: text and tooltip are keys, resolved through the loaded language file
    // and again after every language change.
    void SetResourceText(bool on);
    bool IsResourceText() const { return resourceText_; }
    // The language was reloaded: tells the view that this control's texts changed.
    virtual void ReloadText();
    // The name assistive tools give the control when the skin declares one: the language
    // text of the key "accessiblename" (always a key, since code may switch the control's own
    // text between a key and a literal), in which "%d" stands for the attribute
    // "accessiblenumber", "%s" for the text shown and "%%" for "%". Empty without one.
    std::string GetAccessibleName() const;

    // Own flag; a control is shown only when it and every parent are visible.
    bool IsVisible() const { return visible_; }
    virtual void SetVisible(bool visible = true);
    // Whether the user can see it: it and every parent are visible, and every tab layout on
    // the way shows the page that holds it.
    bool IsShown() const;
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);

    std::uint32_t GetBkColor() const { return bkColor_; }
    void SetBkColor(std::uint32_t argb);
    // Image specifications: a path relative to the skin folder, or the attribute form
    // "res='skins/a.png' dest='l,t,r,b'". Empty = none.
    const std::string& GetBkImage() const { return bkImage_; }
    void SetBkImage(const std::string& image);

    // Size the skin fixes; 0 = flexible.
    int GetFixedWidth() const { return fixedWidth_; }
    int GetFixedHeight() const { return fixedHeight_; }
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    Rect GetPadding() const { return padding_; }
    void SetPadding(Rect padding);
    // Floating controls sit at fixed coordinates (GetFloatPos, relative to the parent).
    bool IsFloat() const { return float_; }
    Rect GetFloatPos() const { return floatPos_; }

    // Rectangle in the window's client coordinates, as last laid out (by the headless layout
    // of the paint manager or by the view after its own layout).
    Rect GetPos() const { return pos_; }
    virtual void SetPos(Rect rc);

    // Name of the virtual window (a CNotifyPump added to the window's pump) that receives the
    // notifications of this control; inherited from the parents when empty here.
    void SetVirtualWnd(const std::string& name);
    std::string GetVirtualWnd() const;

    const std::string& GetUserData() const { return userData_; }
    void SetUserData(const std::string& data) { userData_ = data; }

    // Every attribute the skin gave, as written (after defaults), and those set later through
    // SetAttribute. The view reads layout and look from here (font, textcolor, align, ...).
    virtual void SetAttribute(const std::string& name, const std::string& value);
    std::string GetAttribute(const std::string& name) const;

    // Focus through the paint manager (raises "killfocus" on the old and "setfocus" on the new
    // control).
    void SetFocus();
    bool IsFocused() const;

    // Repaint request; the view redraws.
    void Invalidate();
    // Tells the view that `what` changed.
    void NotifyChanged(Property what);

    // --- User input (called by the view and by tests in place of the user) ---
    // A click: buttons raise "click", options and check boxes change and notify, list and menu
    // elements select themselves. Returns false when the control is hidden or disabled.
    virtual bool Activate();
    void DoMouseEnter();
    void DoMouseLeave();

  protected:
    // Raises a notification from this control through its paint manager (no-op outside a tree).
    void Notify(const char* type, os::WParam wParam = 0, os::LParam lParam = 0);
    // The effective text of a key or a plain text.
    std::string Resolve(const std::string& text) const;

    CPaintManagerUI* manager_ = nullptr;
    CContainerUI* parent_ = nullptr;

  private:
    std::string name_;
    std::string text_;
    std::string toolTip_;
    std::string virtualWnd_;
    std::string bkImage_;
    std::string userData_;
    std::map<std::string, std::string> attributes_;
    std::uint32_t bkColor_ = 0;
    Rect pos_;
    Rect padding_;
    Rect floatPos_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool resourceText_ = false;
    bool float_ = false;
};

// Skin numbers are held to +-kSkinNumberLimit pixels, far beyond any screen, so that what the
// layouts add up from a skin's sizes and positions stays well inside int.
inline constexpr int kSkinNumberLimit = 100000;
// A decimal integer at the start of `text` (leading blanks and a sign allowed), clamped to the
// skin's limit; false when the text does not start with one.
bool ParseInt(const std::string& text, int& out);
// The same as a value: 0 when the text does not start with a number.
int SkinInt(const std::string& text);
// "a,b", each number clamped; false unless two integers.
bool ParsePair(const std::string& text, int& a, int& b);
// Parses "#AARRGGBB" (also "#RRGGBB", taken as opaque) and "0x..." forms; false on anything
// else.
bool ParseColor(const std::string& text, std::uint32_t& argb);
// Parses "l,t,r,b", each number clamped; false unless four integers.
bool ParseRect(const std::string& text, Rect& rc);
// "true" / "false" as the skins write them.
bool ParseBool(const std::string& text);

}  // namespace ui
