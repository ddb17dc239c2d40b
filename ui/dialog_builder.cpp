// SPDX-License-Identifier: MIT
#include "ui/dialog_builder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "os/atomic_file.h"
#include "ui/button_ui.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/edit_ui.h"
#include "ui/horizontal_layout_ui.h"
#include "ui/label_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/progress_ui.h"
#include "ui/resource_manager.h"
#include "ui/rich_edit_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/text_ui.h"
#include "ui/vertical_layout_ui.h"

namespace ui {

namespace {

// Deep enough for any real skin; a file that includes itself stops here.
constexpr int kMaxIncludeDepth = 16;

// Returns false for any result but kRead, and out then keeps what it held. The bytes are copied as
// they are, so decoding is left to the XML parser.
bool ReadFile(const std::string& path, std::string& out) {
    std::vector<std::uint8_t> bytes;
    if (os::ReadWholeFile(path, bytes) != os::ReadResult::kRead) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// `a="1" b='2'` as a Default element's value lists attributes.
std::vector<std::pair<std::string, std::string>> ParseAttributeList(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    const std::size_t n = list.size();
    while (i < n) {
        // Skips the blanks between pairs. After the last pair this may reach the end; the name is
        // then empty and the check for '=' ends the loop.
        while (i < n && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r'))
            ++i;
        const std::size_t nameStart = i;
        while (i < n && list[i] != '=' && list[i] != ' ') ++i;
        const std::string name = list.substr(nameStart, i - nameStart);
        while (i < n && list[i] == ' ') ++i;
        // Malformed text ends the parse but keeps the pairs found so far: `a="1" b=2` yields only
        // (a, 1), because the value of b has no quote.
        if (i >= n || list[i] != '=') break;
        ++i;
        while (i < n && list[i] == ' ') ++i;
        if (i >= n || (list[i] != '"' && list[i] != '\'')) break;
        // The value runs to the next quote of the same sort, so `t="it's"` yields it's. There is
        // no escape for the quote itself.
        const char quote = list[i++];
        const std::size_t valueStart = i;
        while (i < n && list[i] != quote) ++i;
        if (i >= n) break;
        out.emplace_back(name, list.substr(valueStart, i - valueStart));
        ++i;
    }
    return out;
}

// Matches "image" anywhere in the name, as in "bkimage", but "icon" only as the whole name. Apply
// uses this to decide which values are handed to the manager as images.
bool IsImageAttribute(const char* name) {
    return std::strstr(name, "image") != nullptr || std::strcmp(name, "icon") == 0;
}

}  // namespace

// What one Build call carries through its recursion. Children walks the elements and hands each to
// Special or, failing that, to Control; Control calls Children again for nested elements, and
// Include does so for another file's elements. Results go straight into the builder's lists
// through self. Both callback and manager may be null.
struct CDialogBuilder::State {
    CDialogBuilder& self;
    IDialogBuilderCallback* callback;
    CPaintManagerUI* manager;
    // Counts only the Include elements being expanded, not how deeply controls are nested.
    int depth = 0;

    void Error(const std::string& file, const std::string& message) {
        self.errors_.push_back(file + ": " + message);
    }

    // Handles the elements that are no controls; true when `node` was one.
    bool Special(const pugi::xml_node& node, const std::string& file, CContainerUI* into,
                 std::vector<CControlUI*>& made) {
        // Only Include uses `into` and `made`, since it can bring in controls. The other kinds
        // only feed the manager.
        const std::string kind = node.name();
        if (kind == "Font") {
            FontInfo font;
            font.id = node.attribute("id").as_int();
            font.name = node.attribute("name").as_string();
            font.size = node.attribute("size").as_int(12);
            font.bold = node.attribute("bold").as_bool();
            font.underline = node.attribute("underline").as_bool();
            font.italic = node.attribute("italic").as_bool();
            // Without a manager the element is still consumed; returning false would send it to
            // Control, which would report it as unknown.
            if (manager != nullptr) manager->AddFont(font, node.attribute("default").as_bool());
            return true;
        }
        if (kind == "Default") {
            if (manager != nullptr) {
                // Control reads this list when it makes a control, so a Default reaches only the
                // controls that come after it in document order, included files counted where they
                // are included.
                manager->AddDefaultAttributeList(node.attribute("name").as_string(),
                                                 node.attribute("value").as_string());
            }
            return true;
        }
        if (kind == "Image") {
            if (manager != nullptr) manager->AddImage(node.attribute("name").as_string());
            return true;
        }
        if (kind == "Include") {
            Include(node, file, into, made);
            return true;
        }
        return false;
    }

    void Include(const pugi::xml_node& node, const std::string& file, CContainerUI* into,
                 std::vector<CControlUI*>& made) {
        const std::string source = node.attribute("source").as_string();
        if (source.empty()) {
            Error(file, "Include without source");
            return;
        }
        // Checked before the file is read. Depth 0 to 15 may go on, so 16 includes can be open at
        // once and the 17th is refused. This is what ends a file that includes itself.
        if (depth >= kMaxIncludeDepth) {
            Error(file, "Include of " + source + " nested too deep");
            return;
        }
        std::string xml;
        if (!ReadFile(ResolveResourcePath(source), xml)) {
            Error(file, "cannot read included file " + source);
            return;
        }
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
        if (!r) {
            // Names the included file, not the including one, because the offset counts within the
            // included text.
            Error(source, std::string(r.description()) + " at offset " + std::to_string(r.offset));
            return;
        }
        // A missing, zero or negative count still builds the content once; count="3" builds three
        // separate sets of controls.
        const int count = std::max(1, node.attribute("count").as_int(1));
        ++depth;
        // Only the children of the included root are built; the root element is just a wrapper and
        // its name is not checked. Passing `source` makes errors and made_ entries name the
        // included file.
        for (int i = 0; i < count; ++i) Children(doc.document_element(), source, into, made);
        --depth;
    }

    // Builds the children of `node` into `into` (or, when null, into `made` as top controls).
    void Children(const pugi::xml_node& node, const std::string& file, CContainerUI* into,
                  std::vector<CControlUI*>& made) {
        for (const pugi::xml_node& child : node.children()) {
            // Text between elements is a node too, and it makes no control.
            if (child.type() != pugi::node_element) continue;
            if (Special(child, file, into, made)) continue;
            CControlUI* control = Control(child, file);
            // Control has already recorded the error. Its siblings are still built, while its own
            // children are never visited.
            if (control == nullptr) continue;
            if (into != nullptr) {
                into->Add(control);
            } else {
                made.push_back(control);
            }
        }
    }

    CControlUI* Control(const pugi::xml_node& node, const std::string& file) {
        const std::string kind = node.name();
        // Built-in kinds come first, so a callback cannot replace one of them; it is asked only
        // about names CreateBuiltIn does not know.
        CControlUI* control = CDialogBuilder::CreateBuiltIn(kind);
        if (control == nullptr && callback != nullptr) control = callback->CreateControl(kind);
        if (control == nullptr) {
            Error(file, "unknown element " + kind);
            return nullptr;
        }
        if (manager != nullptr) {
            for (const auto& [name, value] :
                 ParseAttributeList(manager->GetDefaultAttributeList(kind))) {
                // An attribute written on the element beats the default, even when its value is
                // empty. With a default width="80" and width="120" on the element, only 120 is
                // ever applied.
                if (node.attribute(name.c_str())) continue;
                Apply(control, name.c_str(), value);
            }
        }
        // Applied in the order written, after the defaults. The text mode and name read below
        // depend on this having been done.
        for (const pugi::xml_attribute& a : node.attributes()) Apply(control, a.name(), a.value());
        if (control->IsResourceText()) {
            // Keys are appended as met, so one used by two controls is listed twice.
            if (!control->GetTextKey().empty()) self.langKeys_.push_back(control->GetTextKey());
            for (const char* keyed : {"tooltip", "section"}) {
                const std::string key = control->GetAttribute(keyed);
                if (!key.empty()) self.langKeys_.push_back(key);
            }
        }
        // A key in any mode (CControlUI::GetAccessibleName).
        if (const std::string key = control->GetAttribute("accessiblename"); !key.empty())
            self.langKeys_.push_back(key);
        // Recorded after the attributes, so that the name is known, and before the children, so
        // that a parent is listed ahead of its descendants.
        self.made_.push_back({kind, control->GetName(), file});
        // Null for a control that is no container. Children then collects the nested controls in
        // `stray` instead of adding them.
        auto* box = dynamic_cast<CContainerUI*>(control);
        std::vector<CControlUI*> stray;
        Children(node, file, box, stray);
        if (!stray.empty()) {
            Error(file, kind + " " + control->GetName() + " cannot hold controls");
            // No container took these controls, so they are still owned here and have to be
            // deleted.
            for (CControlUI* c : stray) delete c;
        }
        return control;
    }

    void Apply(CControlUI* control, const char* name, const std::string& value) {
        control->SetAttribute(name, value);
        // The manager is asked only for image attributes. Without a manager nothing is checked, so
        // missingImages_ stays empty.
        if (manager != nullptr && IsImageAttribute(name) && !manager->AddImage(value)) {
            self.missingImages_.push_back(value);
        }
    }
};

// Names must match exactly, case included. The caller owns the new control. Null is no error yet,
// since Control may still ask the callback.
CControlUI* CDialogBuilder::CreateBuiltIn(const std::string& kind) {
    if (kind == "Control") return new CControlUI;
    if (kind == "Container") return new CContainerUI;
    if (kind == "VerticalLayout") return new CVerticalLayoutUI;
    if (kind == "HorizontalLayout") return new CHorizontalLayoutUI;
    if (kind == "TabLayout") return new CTabLayoutUI;
    if (kind == "Button") return new CButtonUI;
    if (kind == "Option") return new COptionUI;
    if (kind == "CheckBox") return new CCheckBoxUI;
    if (kind == "Slider") return new CSliderUI;
    if (kind == "Progress") return new CProgressUI;
    if (kind == "RichEdit") return new CRichEditUI;
    if (kind == "Edit") return new CEditUI;
    if (kind == "Label") return new CLabelUI;
    if (kind == "Text") return new CTextUI;
    if (kind == "Combo") return new CComboUI;
    if (kind == "List") return new CListUI;
    if (kind == "ListLabelElement") return new CListLabelElementUI;
    if (kind == "ListContainerElement") return new CListContainerElementUI;
    if (kind == "ColorPalette") return new CColorPaletteUI;
    if (kind == "MenuElement") return new CMenuElementUI;
    if (kind == "Menu") return new CMenuUI;
    return nullptr;
}

CControlUI* CDialogBuilder::Create(const std::string& file, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    // The getters describe the latest build only. Clearing comes before the read, so a file that
    // cannot be read leaves its one error and an empty root name.
    errors_.clear();
    made_.clear();
    langKeys_.clear();
    missingImages_.clear();
    rootName_.clear();
    std::string xml;
    if (!ReadFile(ResolveResourcePath(file), xml)) {
        errors_.push_back(file + ": cannot read the file");
        return nullptr;
    }
    return Build(xml, file, callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateFromString(const std::string& xml,
                                             IDialogBuilderCallback* callback,
                                             CPaintManagerUI* manager, CControlUI* parent) {
    errors_.clear();
    made_.clear();
    langKeys_.clear();
    missingImages_.clear();
    rootName_.clear();
    // "(text)" takes the place of a file name in the errors and in the made_ entries.
    return Build(xml, "(text)", callback, manager, parent);
}

CControlUI* CDialogBuilder::Build(const std::string& xml, const std::string& file,
                                  IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                  CControlUI* parent) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        errors_.push_back(file + ": " + r.description() + " at offset " + std::to_string(r.offset));
        return nullptr;
    }
    const pugi::xml_node root = doc.document_element();
    rootName_ = root.name();
    State state{*this, callback, manager};
    // The cast gives null both for no parent and for a parent that is no container, so the next
    // test has to look at `parent` as well.
    auto* into = dynamic_cast<CContainerUI*>(parent);
    if (parent != nullptr && into == nullptr) {
        errors_.push_back(file + ": the parent given cannot hold controls");
        return nullptr;
    }

    // Window is not a control: its attributes go to the manager and its children become the top
    // controls.
    if (rootName_ == "Window") {
        if (manager != nullptr) {
            for (const pugi::xml_attribute& a : root.attributes()) {
                manager->SetWindowAttribute(a.name(), a.value());
            }
        }
        std::vector<CControlUI*> made;
        // Added controls go to the end of the parent, so the first new one lands at the old count.
        // With 2 items already there, it is item 2.
        const int before = into != nullptr ? into->GetCount() : 0;
        state.Children(root, file, into, made);
        // With a parent the controls were added directly and `made` stayed empty, so the checks
        // below apply only without one.
        if (into != nullptr) return into->GetItemAt(before);
        if (made.empty()) {
            errors_.push_back(file + ": no control in the window");
            return nullptr;
        }
        if (made.size() > 1) {
            // A window has one root control; the others could never be shown.
            errors_.push_back(file + ": more than one top control; only the first is used");
            for (std::size_t i = 1; i < made.size(); ++i) delete made[i];
        }
        return made.front();
    }

    // A Menu root, or any control as root (a row file).
    if (rootName_ == "Menu" && manager != nullptr) {
        for (const pugi::xml_attribute& a : root.attributes()) {
            manager->SetWindowAttribute(a.name(), a.value());
        }
    }
    CControlUI* control = state.Control(root, file);
    if (control == nullptr) return nullptr;
    if (into != nullptr) {
        // The parent now holds the control; the pointer returned below is only for access, not
        // ownership.
        into->Add(control);
    }
    return control;
}

}  // namespace ui

namespace ui {

const std::string& CDialogBuilder::GetLastErrorMessage() const {
    // Static, so the returned reference outlives the call. Otherwise it refers into errors_ and
    // holds only until the next build clears that list.
    static const std::string none;
    return errors_.empty() ? none : errors_.back();
}

}  // namespace ui
