// SPDX-License-Identifier: MIT
#include "ui/edit_ui.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/rich_edit_ui.h"

namespace ui {

namespace {

// Byte offsets of the code points of `s`, plus the end.
std::vector<std::size_t> CodePoints(const std::string& s) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and start none. "aé" is 3 bytes and
        // gives 0, 1 and the end 3, so the character count is the size less one, and at[k] is
        // valid for k from 0 to that count.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
    }
    at.push_back(s.size());
    return at;
}

// Zero or less means no limit. Cutting at a code point's offset never splits a character: "aéb"
// cut to 2 keeps the first 3 bytes.
std::string CutToChars(const std::string& s, int maxChars) {
    if (maxChars <= 0) return s;
    const auto at = CodePoints(s);
    if (static_cast<int>(at.size()) - 1 <= maxChars) return s;
    return s.substr(0, at[static_cast<std::size_t>(maxChars)]);
}

}  // namespace

int CEditUI::GetTextLength() const {
    return static_cast<int>(CodePoints(GetTextKey()).size()) - 1;
}

void CEditUI::SetText(const std::string& text) {
    CLabelUI::SetText(CutToChars(text, maxChar_));
    const long len = GetTextLength();
    // A shorter text pulls both ends of the selection back to its length; a caret still inside
    // stays put and is not announced.
    if (selStart_ > len || selEnd_ > len) {
        selStart_ = std::min(selStart_, len);
        selEnd_ = std::min(selEnd_, len);
        NotifyChanged(Property::Caret);
    }
}

void CEditUI::SetMaxChar(int max) {
    maxChar_ = std::max(0, max);
    // Setting the text to itself runs it through the cut in SetText, which also moves the caret
    // back if needed.
    if (maxChar_ > 0 && GetTextLength() > maxChar_) SetText(GetTextKey());
}

void CEditUI::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    NotifyChanged(Property::Attribute);
}

void CEditUI::SetSel(long start, long end) {
    const long len = GetTextLength();
    // Any position outside the text means its end, not only -1. This comes before the swap, so
    // SetSel(0, -1) selects everything.
    if (start < 0 || start > len) start = len;
    if (end < 0 || end > len) end = len;
    if (start > end) std::swap(start, end);
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    NotifyChanged(Property::Caret);
}

bool CEditUI::Editable() const {
    return IsEnabled() && !readOnly_;
}

void CEditUI::UserTypeText(const std::string& text) {
    const auto chars = CodePoints(text);
    for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
        // Checked for each character, because a "textchanged" handler may disable the field or
        // make it read-only halfway through.
        if (!Editable()) return;
        const std::string ch = text.substr(chars[i], chars[i + 1] - chars[i]);
        // Skips just this character: typing "1a2" enters "12".
        if (numberOnly_ && !(ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9')) continue;
        // Read afresh each time, since the handler of the previous character may have changed the
        // text.
        const std::string current = GetTextKey();
        const auto at = CodePoints(current);
        const long len = static_cast<long>(at.size()) - 1;
        const long start = std::min(selStart_, len);
        const long end = std::min(selEnd_, len);
        // The selection is about to go, so its characters do not count. With maxchar 3 and "abc",
        // typing is refused at a bare caret but accepted when "b" is selected.
        if (maxChar_ > 0 && len - (end - start) >= maxChar_) continue;
        // With "abcd" and characters 1 to 3 selected, typing "x" gives "axd" and puts the caret at
        // 2.
        const std::string next = current.substr(0, at[static_cast<std::size_t>(start)]) + ch +
                                 current.substr(at[static_cast<std::size_t>(end)]);
        CLabelUI::SetText(next);
        selStart_ = selEnd_ = start + 1;
        NotifyChanged(Property::Caret);
        // Raised last, so a handler sees the new text and caret together.
        Notify(kNotifyTextChanged);
    }
}

void CEditUI::UserSetText(const std::string& text, long caret) {
    if (!Editable()) return;
    SetText(text);
    // Must follow SetText, because SetSel measures the caret against the new text.
    SetSel(caret, caret);
    Notify(kNotifyTextChanged);
}

void CEditUI::UserBackspace() {
    if (!Editable()) return;
    const std::string current = GetTextKey();
    const auto at = CodePoints(current);
    const long len = static_cast<long>(at.size()) - 1;
    long start = std::min(selStart_, len);
    const long end = std::min(selEnd_, len);
    // With nothing selected, the character before the caret becomes the range to delete. At the
    // start of the text there is none, and nothing is raised.
    if (start == end) {
        if (start == 0) return;
        --start;
    }
    CLabelUI::SetText(current.substr(0, at[static_cast<std::size_t>(start)]) +
                      current.substr(at[static_cast<std::size_t>(end)]));
    selStart_ = selEnd_ = start;
    NotifyChanged(Property::Caret);
    Notify(kNotifyTextChanged);
}

void CEditUI::UserReturn() {
    // Works in a read-only field too; only a disabled one ignores Enter.
    if (IsEnabled()) Notify(kNotifyReturn);
}

bool CEditUI::Activate() {
    if (!CControlUI::Activate()) return false;
    Notify(kNotifyClick);
    return true;
}

void CEditUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "maxchar") {
        // Text already set is cut here and text set later is cut by SetText, so the limit holds in
        // either order.
        SetMaxChar(SkinInt(value));
    } else if (name == "readonly") {
        readOnly_ = ParseBool(value);
    } else if (name == "numberonly") {
        numberOnly_ = ParseBool(value);
    } else if (name == "password") {
        password_ = ParseBool(value);
    } else if (name == "wantreturn") {
        wantReturn_ = ParseBool(value);
    }
    CLabelUI::SetAttribute(name, value);
}

}  // namespace ui
