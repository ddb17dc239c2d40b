// SPDX-License-Identifier: MIT
// The paint manager of one window: owns its control tree, finds controls by name, delivers
// notifications to the window's notifiers, runs the window's timers on the os message layer,
// keeps the window's skin settings (size, caption, fonts, default attributes, images, option
// groups) and tells the view what to repaint.
//
// Ownership: owns the root control given to AttachDialog and so the whole tree.
// Threads: UI thread only. The statics (resource path, instance path) are set once at start.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/control_ui.h"
#include "ui/notify_ui.h"

namespace ui {

class COptionUI;

struct FontInfo {
    int id = 0;
    std::string name;
    int size = 12;  // pixels at 100 %
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

class CPaintManagerUI {
  public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // --- Process-wide settings ---
    // The skin folder (ends in '/'): skin files, images and language files are relative to it.
    static void SetResourcePath(const std::string& path);
    static const std::string& GetResourcePath();
    // The application folder (ends in '/').
    static void SetInstancePath(const std::string& path);
    // Runs the event loop (ui/event_loop.h) until the quit message; returns its exit code.
    static int MessageLoop();
    // Ends the library: forgets the language texts and the main skin kept for the process.
    static void Term();
    // Every paint manager alive, in creation order (for the language reload).
    static const std::vector<CPaintManagerUI*>& GetPaintManagers();

    // --- The window ---
    // Binds the manager to its window handle; `name` is the window's class name (traces).
    void Init(os::WindowHandle window, const std::string& name = {});
    os::WindowHandle GetPaintWindow() const { return window_; }

    // Takes ownership of the tree, indexes its names and lays it out. Replaces a previous tree.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return root_.get(); }

    // Skin settings of the window (from the Window element).
    Size GetInitSize() const { return initSize_; }
    void SetInitSize(int cx, int cy);
    Rect GetCaptionRect() const { return caption_; }
    void SetCaptionRect(Rect rc) { caption_ = rc; }
    Size GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int cx, int cy) { roundCorner_ = {cx, cy}; }
    std::uint32_t GetBkColor() const { return bkColor_; }
    void SetBkColor(std::uint32_t argb) { bkColor_ = argb; }
    // Every attribute of the Window element, as written.
    void SetWindowAttribute(const std::string& name, const std::string& value);
    std::string GetWindowAttribute(const std::string& name) const;

    // Client size; the headless layout fits the root into it.
    void SetClientSize(Size size);

    // --- Controls ---
    // nullptr when no control of the tree has the name.
    CControlUI* FindControl(const std::string& name) const;
    // The control of that name when it is of kind T (dynamic_cast), else nullptr.
    template <class T>
    T* FindControl(const std::string& name) const {
        return dynamic_cast<T*>(FindControl(name));
    }
    // The first control whose rectangle holds the point (client coordinates), topmost first.
    CControlUI* FindControl(Point pt) const;
    // Called by controls: keep the name index in step with the tree.
    void InitControls(CControlUI* control, CControlUI* parent = nullptr);
    void ReapObjects(CControlUI* control);
    void NameChanged(CControlUI* control, const std::string& oldName);

    // Option groups: every option of the window with that group name.
    bool AddOptionGroup(const std::string& group, COptionUI* option);
    const std::vector<COptionUI*>* GetOptionGroup(const std::string& group) const;
    void RemoveOptionGroup(const std::string& group, COptionUI* option);

    // Focus: raises "killfocus" on the control that had it, then "setfocus" on the new one.
    // nullptr takes the focus away from every control.
    void SetFocus(CControlUI* control);
    CControlUI* GetFocus() const { return focus_; }

    // --- Notifications ---
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    // Delivers to every notifier now (sync) or after the messages already queued (async, by a
    // message to the window; a control destroyed meanwhile is dropped, not delivered).
    // Notifications of hidden or disabled controls are delivered like any other.
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const std::string& type, os::WParam wParam = 0,
                    os::LParam lParam = 0, bool async = false);
    // Notifications delivered so far (tests).
    std::uint64_t GetNotifyCount() const { return notifyCount_; }

    // --- Timers on the window's handle (os layer; setting a running timer restarts it) ---
    // Window timers arrive as kMsgTimer with wParam = id at the window's HandleMessage.
    bool SetTimer(os::WParam id, std::uint32_t ms);
    bool KillTimer(os::WParam id);
    // Control timers raise "timer" from the control (wParam = id). Ids are per control.
    bool SetTimer(CControlUI* control, std::uint32_t id, std::uint32_t ms);
    bool KillTimer(CControlUI* control, std::uint32_t id);
    void KillTimers(CControlUI* control);

    // --- Painting ---
    // Marks the window (or a part) for repainting; the view redraws. `erase` as the program
    // states it; headless both only count.
    void Invalidate();
    void Invalidate(Rect rc);
    // Layout is needed (sizes or visibility changed); done at the next UpdateNow or message.
    void NeedUpdate();
    // Lays out now if needed and asks the view to repaint at once.
    void UpdateNow();
    std::uint64_t GetInvalidateCount() const { return invalidateCount_; }

    // --- Skin resources ---
    void AddFont(const FontInfo& font, bool isDefault);
    // nullptr when no font of that id; id -1 = the default font.
    const FontInfo* GetFont(int id) const;
    const FontInfo* GetDefaultFont() const;
    // Default attributes of a control kind ("Button", ...): an attribute list as in the skin.
    void AddDefaultAttributeList(const std::string& kind, const std::string& list);
    std::string GetDefaultAttributeList(const std::string& kind) const;
    // An image the skin uses, resolved against the skin folder; false when the file is
    // missing.
    bool AddImage(const std::string& image);

    // Handles the library's own messages to the window (async notifications, control timers,
    // layout). Called first by the window; true when the message was the manager's.
    bool MessageHandler(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                        os::LResult& result);

    // The message the manager posts to its window for async notifications and layout.
    static constexpr std::uint32_t kMsgManager = 0x7F00;
    // Control timers use window timer ids from this base up.
    static constexpr os::WParam kControlTimerBase = 0x40000000;

  private:
    void Index(CControlUI* control);
    void Unindex(CControlUI* control, const std::string& name);
    void Layout();
    void FlushAsync();

    os::WindowHandle window_ = 0;
    std::string windowName_;
    std::unique_ptr<CControlUI> root_;
    std::multimap<std::string, CControlUI*> names_;
    // Where each indexed control sits in names_: rows of a list share names, so a search of
    // their range would make building a long list quadratic.
    std::unordered_map<const CControlUI*, std::multimap<std::string, CControlUI*>::iterator>
        indexed_;
    std::map<std::string, std::vector<COptionUI*>> optionGroups_;
    std::vector<INotifyUI*> notifiers_;
    std::vector<TNotifyUI> asyncNotify_;
    struct ControlTimer {
        CControlUI* control;
        std::uint32_t id;
    };
    std::map<os::WParam, ControlTimer> controlTimers_;
    os::WParam nextControlTimer_ = kControlTimerBase;
    std::map<int, FontInfo> fonts_;
    int defaultFont_ = -1;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> windowAttributes_;
    CControlUI* focus_ = nullptr;
    Size initSize_;
    Size clientSize_;
    Size roundCorner_;
    Rect caption_;
    std::uint32_t bkColor_ = 0;
    std::uint64_t notifyCount_ = 0;
    std::uint64_t invalidateCount_ = 0;
    bool needUpdate_ = false;
    bool postedManagerMsg_ = false;
};

}  // namespace ui
