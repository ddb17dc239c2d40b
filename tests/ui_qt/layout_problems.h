// Test support for screenshots of the real Qt view: what a user would see wrong in a window's
// texts and layout, read from the control tree and the fonts the view paints with. Shared by
// the view's own screenshots and those of the program's windows.
//
// Threads: UI thread, with the Qt view installed (the fonts come from the skin through Qt).
#pragma once

#include <QFontMetrics>
#include <QMargins>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/edit_ui.h"
#include "ui/label_ui.h"
#include "ui/progress_ui.h"
#include "ui/qt/skin_look.h"
#include "ui/tab_layout_ui.h"

namespace testing_support {

// Shown on screen: itself, every parent, and the tab pages on the way.
inline bool Shown(const ui::CControlUI* c) {
    for (; c != nullptr; c = c->GetParent()) {
        if (!c->IsVisible()) return false;
        auto* tab = dynamic_cast<const ui::CTabLayoutUI*>(c->GetParent());
        if (tab != nullptr && !tab->IsPageShown(tab->GetItemIndex(c))) return false;
        if (dynamic_cast<const ui::CComboUI*>(c->GetParent()) != nullptr) return false;
    }
    return true;
}

inline bool InScroller(const ui::CControlUI* c) {
    for (const ui::CControlUI* p = c->GetParent(); p != nullptr; p = p->GetParent()) {
        if (auto* box = dynamic_cast<const ui::CContainerUI*>(p);
            box != nullptr && box->GetScrollRange() > 0)
            return true;
    }
    return false;
}

// Every problem a user would see in the window's texts and layout, one line each.
inline std::vector<std::string> LayoutProblems(ui::CControlUI* root) {
    using ui::qt::SkinLook;
    std::vector<std::string> out;
    std::function<void(ui::CControlUI*)> walk = [&](ui::CControlUI* c) {
        if (!Shown(c)) return;
        const ui::Rect rc = c->GetPos();
        const std::string who = c->GetName().empty()
                                    ? std::string(c->GetClass()) + " \"" + c->GetText() + "\""
                                    : c->GetName();
        if (c->GetParent() != nullptr && rc.Width() > 0 && rc.Height() > 0) {
            const ui::Rect pr = c->GetParent()->GetPos();
            const bool vertical_ok = InScroller(c) || (rc.top >= pr.top && rc.bottom <= pr.bottom);
            if (rc.left < pr.left || rc.right > pr.right || !vertical_ok) {
                out.push_back(who + ": outside its parent");
            }
        }
        const bool texty = dynamic_cast<ui::CLabelUI*>(c) != nullptr &&
                           dynamic_cast<ui::CEditUI*>(c) == nullptr &&
                           dynamic_cast<ui::CProgressUI*>(c) == nullptr;
        const QString text = QString::fromStdString(c->GetText());
        if (texty && !text.isEmpty() && !SkinLook::AttrBool(c, "endellipsis")) {
            const QFontMetrics fm(SkinLook::Font(c));
            const QMargins pad = SkinLook::AttrMargins(c, "textpadding");
            const int w = rc.Width() - pad.left() - pad.right();
            const int h = rc.Height() - pad.top() - pad.bottom();
            if (SkinLook::AttrBool(c, "wordwrap")) {
                const QRect need = fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, text);
                if (need.height() > h)
                    out.push_back(who +
                                  ": wrapped text taller than the control: " + text.toStdString());
            } else {
                if (fm.horizontalAdvance(text) > w)
                    out.push_back(who + ": text wider than the control: " + text.toStdString());
                if (fm.height() > h + 2)
                    out.push_back(who + ": text taller than the control: " + text.toStdString());
            }
        }
        if (auto* box = dynamic_cast<ui::CContainerUI*>(c);
            box != nullptr && dynamic_cast<ui::CComboUI*>(c) == nullptr) {
            for (int i = 0; i < box->GetCount(); ++i) walk(box->GetItemAt(i));
        }
    };
    walk(root);
    return out;
}

}  // namespace testing_support
