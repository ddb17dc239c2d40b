// SPDX-License-Identifier: MIT
#include "ui/qt/palette_painter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/color_palette_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Holds the colour as hue, saturation and brightness, which pointer and step input change and
// Paint draws from. Report turns them into ARGB for the control. Press decides between field and
// bar, and that choice holds for the whole drag, wherever the pointer goes.
PalettePainter::PalettePainter(ui::CColorPaletteUI* palette)
    : ControlPainter(palette), palette_(palette) {
    SyncFromControl();
}

void PalettePainter::SyncFromControl() {
    // The fields hold more than the control's RGB does: at brightness 0 that is plain black, and
    // reading it back in mid-drag would lose hue and saturation.
    if (dragging_) return;
    const QColor c = SkinLook::FromArgb(palette_->GetSelectColor());
    int h = 0, s = 0, v = 0;
    c.getHsv(&h, &s, &v);
    // Qt gives a grey the hue -1; the last hue is kept, so the ring stays in its column.
    if (h >= 0) hue_ = h;
    sat_ = s;
    val_ = v;
}

bool PalettePainter::Press(QPoint pt, const QRect& r) {
    const int barH = SkinLook::AttrInt(control_, "barheight", 10);
    pickingBar_ = pt.y() > r.height() - barH - 3;
    dragging_ = true;
    PickAt(pt, r, false);
    return true;
}

void PalettePainter::DragTo(QPoint pt, const QRect& r) {
    if (dragging_) PickAt(pt, r, false);
}

void PalettePainter::Release(QPoint pt, const QRect& r) {
    if (!dragging_) return;
    // Cleared before the last pick, so that a SyncFromControl made in answer to the final report
    // is not turned away.
    dragging_ = false;
    PickAt(pt, r, true);
}

void PalettePainter::Step(int hue, int saturation, int brightness) {
    // Hue wraps around while the other two stop at their ends. The second modulo handles
    // negatives: 5 - 10 gives -5, then 355.
    hue_ = ((hue_ + hue) % 360 + 360) % 360;
    sat_ = std::clamp(sat_ + saturation, 0, 255);
    val_ = std::clamp(val_ + brightness, 0, 255);
    Report(true);
}

void PalettePainter::PickAt(QPoint pt, const QRect& r, bool buttonUp) {
    const int barH = SkinLook::AttrInt(control_, "barheight", 10);
    const int fieldH =
        std::min(std::max(10, SkinLook::AttrInt(control_, "palletheight", r.height() - barH - 6)),
                 r.height() - barH - 4);
    if (pickingBar_) {
        // With a width of 101, x = 50 gives 50 * 255 / 100 = 127. The clamp covers a drag that
        // leaves the control.
        val_ = std::clamp(pt.x() * 255 / std::max(1, r.width() - 1), 0, 255);
    } else {
        hue_ = std::clamp(pt.x() * 359 / std::max(1, r.width() - 1), 0, 359);
        // Full saturation is at the top, 0 at the bottom.
        sat_ = std::clamp(255 - pt.y() * 255 / std::max(1, fieldH - 1), 0, 255);
        if (val_ < 40) val_ = 255;  // picking a hue on a black bar would show nothing
    }
    Report(buttonUp);
}

void PalettePainter::Report(bool buttonUp) {
    const QColor c = QColor::fromHsv(hue_, sat_, val_);
    const std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(c.red()) << 16) |
                               (static_cast<std::uint32_t>(c.green()) << 8) |
                               static_cast<std::uint32_t>(c.blue());
    palette_->UserPickColor(argb, buttonUp);
}

void PalettePainter::Paint(QPainter& p, const QRect& r, const PaintState&) const {
    const int barH = SkinLook::AttrInt(control_, "barheight", 10);
    const int fieldH =
        std::max(10, SkinLook::AttrInt(control_, "palletheight", r.height() - barH - 6));
    const QRect field(r.left(), r.top(), r.width(), std::min(fieldH, r.height() - barH - 4));
    // QRect::bottom() is the last row inside the field, so adding 5 leaves a gap of 4 pixels.
    const QRect bar(r.left(), field.bottom() + 5, r.width(), barH);
    QImage img(field.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const int s = 255 - y * 255 / std::max(1, img.height() - 1);
        for (int x = 0; x < img.width(); ++x) {
            // Drawn at the current brightness, so the whole field darkens as the bar is moved
            // down.
            img.setPixelColor(x, y,
                              QColor::fromHsv(x * 359 / std::max(1, img.width() - 1), s, val_));
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(QRectF(field), 4, 4);
    // The clip that rounds the field's corners must not reach the bar and the markers, hence the
    // save and restore.
    p.save();
    p.setClipPath(clip);
    p.drawImage(field.topLeft(), img);
    p.restore();
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor::fromHsv(hue_, sat_, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(bar), 3, 3);
    // The reverse of PickAt's mapping, so the ring sits where a pick of this colour would be made.
    const QPointF at(field.left() + hue_ * (field.width() - 1) / 359.0,
                     field.top() + (255 - sat_) * (field.height() - 1) / 255.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(at, 4, 4);
    // A black ring around the white one keeps the mark visible on light and dark colours.
    p.setPen(QPen(Qt::black, 0.8));
    p.drawEllipse(at, 5.2, 5.2);
    const double bx = bar.left() + val_ * (bar.width() - 1) / 255.0;
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(bx, bar.top() - 1), QPointF(bx, bar.bottom() + 1));
}

}  // namespace ui::qt
