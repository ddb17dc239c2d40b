// SPDX-License-Identifier: MIT
// A one-line text field. Programmatic SetText raises nothing; the user's typing raises
// "textchanged" after each change, Enter raises "return", focus raises "setfocus" and
// "killfocus" (through the paint manager), a click on it "click". The caret is a character index
// (UTF-8 code points). Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"

namespace ui {

class CEditUI : public CLabelUI {
  public:
    const char* GetClass() const override { return "Edit"; }

    // Replaces the text; the caret is kept within the new text. Raises nothing. maxchar cuts.
    void SetText(const std::string& text) override;
    // What was set or typed, never a language key: lang="true" on a field translates its
    // tooltip only.
    std::string GetText() const override { return GetTextKey(); }

    int GetMaxChar() const { return maxChar_; }
    void SetMaxChar(int max);  // 0 = no limit
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool IsNumberOnly() const { return numberOnly_; }
    bool IsPasswordMode() const { return password_; }
    bool IsWantReturn() const { return wantReturn_; }

    // Caret and selection in characters; -1 stands for the end. SetSel(-1, -1) puts the caret
    // at the end.
    void SetSel(long start, long end);
    void SetSelAll() { SetSel(0, -1); }
    long GetSelEnd() const { return selEnd_; }
    int GetCaretPos() const { return static_cast<int>(selEnd_); }
    void MoveCaretToEnd() { SetSel(-1, -1); }
    int GetTextLength() const;  // in characters

    // --- User input ---
    // Types `text` at the caret, one character at a time, replacing the selection; each
    // character raises "textchanged". Refused when read-only or disabled; maxchar and
    // numberonly are honoured.
    void UserTypeText(const std::string& text);
    // Replaces the whole text as a paste would, the caret at `caret` (characters; -1 = the
    // end); one "textchanged".
    void UserSetText(const std::string& text, long caret = -1);
    // Deletes the character before the caret (or the selection); raises "textchanged".
    void UserBackspace();
    // Enter: raises "return".
    void UserReturn();
    // The user's click on the field: raises "click". The focus the click gives the field is
    // the view's to set (SetFocus), and raises "setfocus" on its own.
    bool Activate() override;

    void SetAttribute(const std::string& name, const std::string& value) override;

  private:
    bool Editable() const;
    long selStart_ = 0;
    long selEnd_ = 0;
    int maxChar_ = 0;
    bool readOnly_ = false;
    bool numberOnly_ = false;
    bool password_ = false;
    bool wantReturn_ = false;
};

}  // namespace ui
