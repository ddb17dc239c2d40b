// SPDX-License-Identifier: MIT
#include "ui/paint_manager_ui.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "os/trace.h"
#include "ui/container_ui.h"
#include "ui/event_loop.h"
#include "ui/option_ui.h"
#include "ui/resource_manager.h"
#include "ui/view.h"

namespace ui {

namespace {

// Runs one window's control tree: name lookup, focus, option groups, timers, layout and delivery
// of notifications. Controls are held as raw pointers in several tables, and ReapObjects takes a
// control out of the index, focus, timers and queue. Layout requests and async notifications share
// one posted kMsgManager message, whose handler lays out first and then delivers the queue. The
// skin paths and the list of live managers are shared by the whole process.
std::string g_resourcePath;
std::string g_instancePath;

// The list is built on first use, so it exists even for a manager constructed during static
// initialisation.
std::vector<CPaintManagerUI*>& Managers() {
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}

// An empty path stays empty; adding a slash would turn it into the root of the file system. "skin"
// becomes "skin/", and "skin/" is unchanged.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of an image attribute: a plain path, or the value of res='...' / file='...'.
std::string ImageFile(const std::string& image) {
    // From "file='a.png' x='1'" this takes "a.png". The key res is tried before file, a missing
    // closing quote gives an empty result, and text with neither key is taken whole as the path.
    for (const char* key : {"res='", "file='"}) {
        const auto at = image.find(key);
        if (at == std::string::npos) continue;
        const auto start = at + std::char_traits<char>::length(key);
        const auto end = image.find('\'', start);
        if (end == std::string::npos) return {};
        return image.substr(start, end - start);
    }
    return image;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
    Managers().push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    for (auto& [id, t] : controlTimers_) os::KillTimer(window_, id);
    controlTimers_.clear();
    focus_ = nullptr;
    // The tree must go while the other members still exist: a dying option calls RemoveOptionGroup
    // on this manager. Left to member destruction, root_ would outlive the group table, which is
    // declared after it.
    root_.reset();
    std::erase(Managers(), this);
}

void CPaintManagerUI::SetResourcePath(const std::string& path) {
    g_resourcePath = WithSlash(path);
}
const std::string& CPaintManagerUI::GetResourcePath() {
    return g_resourcePath;
}
void CPaintManagerUI::SetInstancePath(const std::string& path) {
    g_instancePath = WithSlash(path);
}
int CPaintManagerUI::MessageLoop() {
    IEventLoop* loop = GetEventLoop();
    return loop == nullptr ? -1 : loop->Run();
}

void CPaintManagerUI::Term() {
    CResourceManager::GetInstance()->Reset();
}

const std::vector<CPaintManagerUI*>& CPaintManagerUI::GetPaintManagers() {
    return Managers();
}

void CPaintManagerUI::Init(os::WindowHandle window, const std::string& name) {
    window_ = window;
    windowName_ = name;
}

// A null root drops the present tree and returns false. The focus is cleared without a
// "killfocus", since the control that had it is about to be destroyed.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (root_) {
        focus_ = nullptr;
        root_.reset();
    }
    names_.clear();
    // Cleared together with names_, because its values are iterators into that map.
    indexed_.clear();
    root_.reset(root);
    if (root == nullptr) return false;
    root->SetManager(this, nullptr, true);
    needUpdate_ = true;
    Layout();
    return true;
}

// The initial size also serves as the client size until a real one is known, and never replaces
// one that is set.
void CPaintManagerUI::SetInitSize(int cx, int cy) {
    initSize_ = {cx, cy};
    if (clientSize_.cx == 0 && clientSize_.cy == 0) clientSize_ = initSize_;
}

void CPaintManagerUI::SetWindowAttribute(const std::string& name, const std::string& value) {
    // The text is kept even when it does not parse; the typed setting then keeps its former value.
    windowAttributes_[name] = value;
    int a = 0, b = 0;
    Rect rc;
    std::uint32_t color = 0;
    if (name == "size") {
        if (ParsePair(value, a, b)) SetInitSize(a, b);
    } else if (name == "roundcorner") {
        if (ParsePair(value, a, b)) SetRoundCorner(a, b);
    } else if (name == "caption") {
        if (ParseRect(value, rc)) SetCaptionRect(rc);
    } else if (name == "bkcolor") {
        if (ParseColor(value, color)) SetBkColor(color);
    }
}

std::string CPaintManagerUI::GetWindowAttribute(const std::string& name) const {
    auto it = windowAttributes_.find(name);
    return it == windowAttributes_.end() ? std::string() : it->second;
}

void CPaintManagerUI::SetClientSize(Size size) {
    if (size == clientSize_) return;
    clientSize_ = size;
    needUpdate_ = true;
    Layout();
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
    if (name.empty()) return nullptr;
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

namespace {
// Children are tried from last to first, so of two overlapping ones the later wins. A parent that
// is hidden or does not contain the point rules out its whole subtree. The point is passed down
// unchanged, so positions at every level are in the same coordinates.
CControlUI* FindAt(CControlUI* c, Point pt) {
    if (c == nullptr || !c->IsVisible() || !c->GetPos().Contains(pt)) return nullptr;
    if (auto* box = dynamic_cast<CContainerUI*>(c)) {
        for (int i = box->GetCount() - 1; i >= 0; --i) {
            if (CControlUI* hit = FindAt(box->GetItemAt(i), pt)) return hit;
        }
    }
    return c;
}
}  // namespace

CControlUI* CPaintManagerUI::FindControl(Point pt) const {
    return FindAt(root_.get(), pt);
}

void CPaintManagerUI::Index(CControlUI* control) {
    // A control has at most one entry, and a second call changes nothing. A control without a name
    // is not indexed.
    if (control->GetName().empty() || indexed_.count(control) > 0) return;
    indexed_[control] = names_.emplace(control->GetName(), control);
}

// Looks the control up by pointer and ignores the name, so it removes exactly this control's entry
// even when others share the name or the control has already been renamed.
void CPaintManagerUI::Unindex(CControlUI* control, const std::string&) {
    auto it = indexed_.find(control);
    if (it == indexed_.end()) return;
    names_.erase(it->second);
    indexed_.erase(it);
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI*) {
    Index(control);
}

// Forgets the pointers to a control that leaves the tree. Losing the focus this way raises no
// "killfocus". Option groups are not touched here; the option removes itself from them.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    Unindex(control, control->GetName());
    if (focus_ == control) focus_ = nullptr;
    KillTimers(control);
    std::erase_if(asyncNotify_, [control](const TNotifyUI& m) { return m.pSender == control; });
}

void CPaintManagerUI::NameChanged(CControlUI* control, const std::string& oldName) {
    // Must come before Index, which ignores a control that still has an entry.
    Unindex(control, oldName);
    Index(control);
}

bool CPaintManagerUI::AddOptionGroup(const std::string& group, COptionUI* option) {
    auto& members = optionGroups_[group];
    if (std::find(members.begin(), members.end(), option) != members.end()) return false;
    members.push_back(option);
    return true;
}

// The pointer refers to the live list and stays valid until the last option leaves the group, when
// RemoveOptionGroup erases the entry.
const std::vector<COptionUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
    auto it = optionGroups_.find(group);
    return it == optionGroups_.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, COptionUI* option) {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return;
    std::erase(it->second, option);
    if (it->second.empty()) optionGroups_.erase(it);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == focus_) return;
    if (control != nullptr && control->GetManager() != this) return;
    CControlUI* old = focus_;
    // Set before any notification, so that a "killfocus" handler calling GetFocus already sees the
    // new control.
    focus_ = control;
    if (old != nullptr) {
        old->NotifyChanged(Property::Focus);
        SendNotify(old, kNotifyKillFocus);
    }
    // A "killfocus" handler may have moved the focus on; then that choice stands.
    if (control != nullptr && focus_ == control) {
        control->NotifyChanged(Property::Focus);
        SendNotify(control, kNotifySetFocus);
    }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (notifier == nullptr ||
        std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
        return false;
    }
    notifiers_.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    return std::erase(notifiers_, notifier) > 0;
}

// Fills in the virtual window from the sender unless the caller has set one. An async message
// passes through here again on delivery, so its timestamp becomes the time of delivery. Without a
// window there is nothing to post to, and an async request is delivered at once.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    if (msg.sVirtualWnd.empty() && msg.pSender != nullptr) {
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    }
    if (IEventLoop* loop = GetEventLoop()) msg.dwTimestamp = loop->Queue().GetClock().NowMs();
    if (async && window_ != 0) {
        asyncNotify_.push_back(msg);
        // One posted message serves the whole queue. The flag takes the result of the post, so
        // after a failure the next request tries again.
        if (!postedManagerMsg_) postedManagerMsg_ = os::PostMessage(window_, kMsgManager, 0, 0);
        return;
    }
    ++notifyCount_;
    // A copy: a notifier may add or remove notifiers while handling.
    const std::vector<INotifyUI*> notifiers = notifiers_;
    for (INotifyUI* n : notifiers) {
        // Checked again before each call, so a notifier removed by an earlier handler is not
        // called. One added meanwhile first hears the next notification.
        if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) n->Notify(msg);
    }
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::string& type, os::WParam wParam,
                                 os::LParam lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

bool CPaintManagerUI::SetTimer(os::WParam id, std::uint32_t ms) {
    return os::SetTimer(window_, id, ms);
}

bool CPaintManagerUI::KillTimer(os::WParam id) {
    return os::KillTimer(window_, id);
}

// Controls choose their ids independently, so each pair of control and id gets its own window
// timer id. If two controls both use id 1, the first two timers run as 0x40000000 and 0x40000001.
// Setting a known pair again reuses its window id.
bool CPaintManagerUI::SetTimer(CControlUI* control, std::uint32_t id, std::uint32_t ms) {
    if (control == nullptr || window_ == 0) return false;
    for (auto& [wid, t] : controlTimers_) {
        if (t.control == control && t.id == id) return os::SetTimer(window_, wid, ms);
    }
    const os::WParam wid = nextControlTimer_++;
    controlTimers_[wid] = ControlTimer{control, id};
    return os::SetTimer(window_, wid, ms);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, std::uint32_t id) {
    for (auto it = controlTimers_.begin(); it != controlTimers_.end(); ++it) {
        if (it->second.control == control && it->second.id == id) {
            os::KillTimer(window_, it->first);
            controlTimers_.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimers(CControlUI* control) {
    for (auto it = controlTimers_.begin(); it != controlTimers_.end();) {
        if (it->second.control == control) {
            os::KillTimer(window_, it->first);
            it = controlTimers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::Invalidate() {
    ++invalidateCount_;
    GetView().OnInvalidate(this);
}

// The rectangle is not used; the whole window is invalidated.
void CPaintManagerUI::Invalidate(Rect) {
    Invalidate();
}

// Repeated requests collapse into one. Without a window only the flag is set, and the layout waits
// for UpdateNow or another call that lays out.
void CPaintManagerUI::NeedUpdate() {
    if (needUpdate_) return;
    needUpdate_ = true;
    if (window_ != 0 && !postedManagerMsg_) {
        postedManagerMsg_ = os::PostMessage(window_, kMsgManager, 0, 0);
    }
}

void CPaintManagerUI::UpdateNow() {
    if (needUpdate_) Layout();
    GetView().OnUpdate(this);
}

void CPaintManagerUI::Layout() {
    // Cleared before SetPos, so that a NeedUpdate made during the layout shows up as a request for
    // another round. After the third round the request is dropped, which ends a layout that would
    // keep asking.
    needUpdate_ = false;
    if (!root_) return;
    // Scrolling during the layout asks for another; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        root_->SetPos({0, 0, clientSize_.cx, clientSize_.cy});
        if (!needUpdate_) break;
        needUpdate_ = false;
    }
}

void CPaintManagerUI::FlushAsync() {
    std::vector<TNotifyUI> pending;
    // Handlers may queue more async notifications while these are delivered. The swap sends those
    // to a fresh queue for the next manager message, and the vector being walked does not grow.
    pending.swap(asyncNotify_);
    for (TNotifyUI& msg : pending) SendNotify(msg, false);
}

bool CPaintManagerUI::MessageHandler(std::uint32_t message, os::WParam wParam, os::LParam,
                                     os::LResult& result) {
    result = 0;
    if (message == kMsgManager) {
        // Reset before the work, so that a request made by a handler below posts a new message.
        // The layout runs before the flush so that handlers see current positions.
        postedManagerMsg_ = false;
        if (needUpdate_) Layout();
        FlushAsync();
        return true;
    }
    if (message == kMsgTimer) {
        auto it = controlTimers_.find(wParam);
        // An id not in the table is left to the window, whose own timers use the same message. For
        // a control timer, wParam carries the control's own id, not the window's.
        if (it == controlTimers_.end()) return false;
        SendNotify(it->second.control, kNotifyTimer, it->second.id, 0);
        return true;
    }
    return false;
}

void CPaintManagerUI::AddFont(const FontInfo& font, bool isDefault) {
    fonts_[font.id] = font;
    // The first font added becomes the default even when not marked so. If font 3 comes first and
    // font 5 is then added as default, 5 takes over.
    if (isDefault || defaultFont_ < 0) defaultFont_ = font.id;
}

const FontInfo* CPaintManagerUI::GetFont(int id) const {
    // Any negative id means the default font; an unknown id from 0 up gives nullptr and does not
    // fall back to it.
    if (id < 0) return GetDefaultFont();
    auto it = fonts_.find(id);
    return it == fonts_.end() ? nullptr : &it->second;
}

const FontInfo* CPaintManagerUI::GetDefaultFont() const {
    auto it = fonts_.find(defaultFont_);
    return it == fonts_.end() ? nullptr : &it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(const std::string& kind, const std::string& list) {
    defaults_[kind] = list;
}

std::string CPaintManagerUI::GetDefaultAttributeList(const std::string& kind) const {
    auto it = defaults_.find(kind);
    return it == defaults_.end() ? std::string() : it->second;
}

bool CPaintManagerUI::AddImage(const std::string& image) {
    // No image at all counts as success, since there is no file to miss.
    if (image.empty()) return true;
    // A colour in an image attribute is a plain fill, no file.
    std::uint32_t color = 0;
    if (ParseColor(image, color)) return true;
    const std::string file = ImageFile(image);
    return !file.empty() && FileExists(ResolveResourcePath(file));
}

}  // namespace ui
