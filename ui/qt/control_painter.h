// SPDX-License-Identifier: MIT
// Paints one kind of control as its skin attributes describe it. The view keeps one painter per
// control widget, made for the control's kind (control_kind.h); the pieces every kind shares
// (the filled and bordered background, the text with its padding, colour and ellipsis) live
// here, each kind adds what only it shows.
//
// Ownership: the painter does not own its control; it lives as long as the control's widget.
// Units: widget pixels (logical). Threads: UI thread only.
#pragma once

#include <QColor>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QPainter;

namespace ui {
class CControlUI;
}

namespace ui::qt {

inline const QColor kDefaultText(0xE6, 0xE8, 0xEB);
inline const QColor kDefaultAccent(0x2B, 0xB5, 0xA3);
inline const QColor kDisabledText(0x8D, 0x95, 0xA1);

// What the widget knows of the moment and the control does not.
struct PaintState {
    bool enabled = true;  // the control's and its containers', not its window's
    bool hot = false;     // the pointer is over it
    bool pressed = false;
};

class ControlPainter {
  public:
    explicit ControlPainter(const ui::CControlUI* control) : control_(control) {}
    virtual ~ControlPainter() = default;
    ControlPainter(const ControlPainter&) = delete;
    ControlPainter& operator=(const ControlPainter&) = delete;

    // The whole control into `r` (the widget's rectangle). The default paints the background
    // and nothing else, as containers and plain controls show.
    virtual void Paint(QPainter& p, const QRect& r, const PaintState& s) const;

    // Kinds that show their text as one line and cut it when "endellipsis" says so: the tooltip
    // then carries the whole text.
    virtual bool ShowsText() const { return false; }
    // A text that does not fit is cut with an ellipsis.
    virtual bool EndEllipsis() const;
    virtual QMargins TextPadding() const;
    // Whether the control is shown selected (options, list rows).
    virtual bool Selected() const { return false; }

    // Kinds whose value follows the pointer while the button is held (sliders, the palette)
    // take the press, the moves and the release here and report the value to the control;
    // the others are clicked. Press returns false for a kind that does not drag.
    virtual bool Press(QPoint /*pt*/, const QRect& /*r*/) { return false; }
    virtual void DragTo(QPoint /*pt*/, const QRect& /*r*/) {}
    virtual void Release(QPoint /*pt*/, const QRect& /*r*/) {}
    virtual bool Dragging() const { return false; }

  protected:
    // The control's own background colour, image and border, then nothing else.
    void PaintBackground(QPainter& p, const QRect& r, const QColor& bk, const QColor& border) const;
    QColor OwnBkColor() const;
    QColor OwnBorderColor() const;
    // The text in `color` (a disabled control takes "disabledtextcolor"), aligned by the skin's
    // "align" / "valign" with `defaultAlign` when it has none, wrapped with "wordwrap".
    void PaintText(QPainter& p, const QRect& r, QColor color, int defaultAlign,
                   const PaintState& s) const;

    const ui::CControlUI* control_;
};

}  // namespace ui::qt
