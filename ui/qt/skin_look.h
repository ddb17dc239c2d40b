// SPDX-License-Identifier: MIT
// How the Qt view reads a control's look from its skin attributes: colours, fonts, images in
// the "res='...' dest='...'" form, text padding and alignment (ui/skin_format.md).
//
// Threads: UI thread only (the image cache is not locked).
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string>

namespace ui {
class CControlUI;
class CPaintManagerUI;
}  // namespace ui

namespace ui::qt {

// An image attribute: the file and where it goes inside the control.
struct ImageAttr {
    QString file;  // resolved path; empty = no image
    QRect dest;    // in control pixels; null = the whole control
    bool hasDest = false;
};

class SkinLook {
  public:
    // "#AARRGGBB" etc.; invalid QColor when the text is no colour.
    static QColor Color(const std::string& text);
    static QColor FromArgb(std::uint32_t argb);
    // The attribute as a colour, else `fallback`.
    static QColor AttrColor(const ui::CControlUI* c, const char* name, QColor fallback = {});
    static int AttrInt(const ui::CControlUI* c, const char* name, int fallback = 0);
    static bool AttrBool(const ui::CControlUI* c, const char* name);
    // "l,t,r,b" as margins; zero when absent.
    static QMargins AttrMargins(const ui::CControlUI* c, const char* name);

    static ImageAttr Image(const std::string& attr);
    // Cached; a null pixmap when the file is missing.
    static const QPixmap& Pixmap(const QString& file);
    // Starts reading the image files on a thread, for Pixmap to take when it first asks for
    // one of them: a window's first frame then does not wait for its images to be decoded.
    // UI thread, as Pixmap is.
    static void ReadAhead(const QStringList& files);
    static void DrawImage(class QPainter& p, const ImageAttr& image, const QRect& control);

    // The font of a label-like control: its "font" id in its window, else the default font.
    static QFont Font(const ui::CControlUI* c);
    static QFont FontById(const ui::CPaintManagerUI* pm, int id);
    // Qt alignment flags from "align" / "valign" (default left / vcenter).
    static int Alignment(const ui::CControlUI* c, int defaultHorizontal);

    // The language text of a key, as the library resolves it.
    static QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
};

}  // namespace ui::qt
