// SPDX-License-Identifier: MIT
// The colour dialog of the device page: a palette, sixteen preset swatches and three decimal
// fields (red, green, blue, 0-255) that all edit one current colour. "confirm_btn" ends it
// with 1, "cancel_btn" and the window's own close with 0.
//
// Colours are opaque 0xFFRRGGBB here, as the controls paint them; the profile record keeps
// 0x00BBGGRR (model::Colour), and PickColour converts both ways.
//
// Use: PickColour, or construct, SetColor / SetPosition, Create owned by the main window,
// ShowModal, and on 1 read GetColor. Nothing is remembered between runs. Ownership: the
// caller owns the object (the self-delete flag is clear). Threads: UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/profile_settings.h"
#include "os/message.h"
#include "ui/color_palette_ui.h"
#include "ui/edit_ui.h"
#include "ui/window_impl_base.h"

namespace page {

class CDpiColorWnd : public ui::WindowImplBase {
  public:
    // The dialog's size in pixels, whatever its skin says.
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 200;
    // Preset swatches "mouse_dpi_color_1".."16".
    static constexpr std::size_t kSwatches = 16;

    const char* GetWindowClassName() const override { return "DpiColorWnd"; }

    // Starting colour, opaque 0xFFRRGGBB (the alpha byte is forced to 0xFF); before it is set
    // the colour is 0xFF000000. While the dialog is open it becomes the current colour.
    void SetColor(std::uint32_t argb);
    // Screen position of the dialog's top-left corner; taken when the dialog is made.
    void SetPosition(int x, int y);
    // The current colour, 0xFFRRGGBB.
    std::uint32_t GetColor() const { return color_; }

    // Runs the dialog owned by `owner` with its top-left corner at (x, y), starting from the
    // stored colour `start` (0x00BBGGRR, as the profile record keeps colours). On OK returns
    // true and sets `chosen` (0x00BBGGRR); on Cancel, or when the dialog cannot be shown,
    // returns false and leaves `chosen` alone.
    static bool PickColour(os::WindowHandle owner, int x, int y, model::Colour start,
                           model::Colour& chosen);

  protected:
    std::string GetSkinFile() override { return "DpiColorDialog.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;

  private:
    // Remembers `argb` and shows it in every control; the palette is left alone when it
    // reported the colour itself, so that a drag is not fed back into it.
    void SetCurrentColour(std::uint32_t argb, bool fromPalette);
    // The user changed the field of the component at bit `shift` of the colour.
    void OnComponentText(ui::CEditUI& edit, int shift);
    void ShowColour() const;

    std::uint32_t color_ = 0xFF000000;
    int x_ = 0;
    int y_ = 0;
    ui::CControlUI* confirm_ = nullptr;
    ui::CControlUI* cancel_ = nullptr;
    ui::CControlUI* show_ = nullptr;
    ui::CColorPaletteUI* palette_ = nullptr;
    ui::CEditUI* red_ = nullptr;
    ui::CEditUI* green_ = nullptr;
    ui::CEditUI* blue_ = nullptr;
    std::array<ui::CControlUI*, kSwatches> swatches_{};
};

}  // namespace page
