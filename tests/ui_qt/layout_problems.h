// SPDX-License-Identifier: MIT
// Test support for screenshots of the real Qt view: what a user would see wrong in a window's
// texts and layout, read from the control tree and the fonts the view paints with, at 100 %
// or at another scale of the screen. Shared by the view's own screenshots and those of the
// program's windows.
//
// Threads: UI thread, with the Qt view installed (the fonts come from the skin through Qt).
#pragma once

#include <QFontMetrics>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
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

// Ideographic text breaks between any two characters; Latin text only at a space.
inline bool BreaksFreely(QChar c) {
    const QChar::Script s = c.script();
    const char16_t u = c.unicode();
    return s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana ||
           s == QChar::Script_Hangul || (u >= 0x3000 && u <= 0x303F) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

// Where a word-wrapped text breaks inside a word or a file name ("70-|varok.rules",
// "share/|varok"): the text around each such break, marked with '|'.
inline std::vector<std::string> BreaksInsideWords(const QString& text, const QFont& font,
                                                  int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<std::string> out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int at = line.textStart();
        if (at == 0) continue;
        const QChar before = text[at - 1];
        const QChar after = text[at];
        if (before.isSpace() || after.isSpace() || BreaksFreely(before) || BreaksFreely(after))
            continue;
        out.push_back((text.mid(std::max(0, at - 12), std::min(at, 12)) + u'|' + text.mid(at, 12))
                          .toStdString());
    }
    layout.endLayout();
    return out;
}

// Every problem a user would see in the window's texts and layout, one line each. `scale` is
// that of the screen: 2 measures the texts as a 200 % screen draws them, with fonts of twice
// the pixels in controls of twice the size.
inline std::vector<std::string> LayoutProblems(ui::CControlUI* root, double scale = 1.0) {
    using ui::qt::SkinLook;
    std::vector<std::string> out;
    const auto scaled = [scale](int v) { return static_cast<int>(v * scale); };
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
            QFont font = SkinLook::Font(c);
            if (scale != 1.0) font.setPixelSize(scaled(font.pixelSize()));
            const QFontMetrics fm(font);
            const QMargins pad = SkinLook::AttrMargins(c, "textpadding");
            const int w = scaled(rc.Width() - pad.left() - pad.right());
            const int h = scaled(rc.Height() - pad.top() - pad.bottom());
            if (SkinLook::AttrBool(c, "wordwrap")) {
                const QRect need = fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, text);
                if (need.height() > h)
                    out.push_back(who +
                                  ": wrapped text taller than the control: " + text.toStdString());
                for (const std::string& at : BreaksInsideWords(text, font, w))
                    out.push_back(who + ": wraps inside a word: " + at);
            } else {
                if (fm.horizontalAdvance(text) > w)
                    out.push_back(who + ": text wider than the control: " + text.toStdString());
                if (fm.height() > h + scaled(2))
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
