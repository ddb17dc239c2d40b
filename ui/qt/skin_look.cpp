// SPDX-License-Identifier: MIT
#include "ui/qt/skin_look.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <thread>

#include "ui/control_ui.h"
#include "ui/label_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace ui::qt {

// Turns skin attribute text into Qt colours, numbers, margins, fonts, alignment and images, with a
// fallback or an empty result where the text doesn't parse. Images take a longer path: an
// attribute is parsed into a file and a target, the file is looked up in a process-wide pixmap
// cache, and a miss takes the image decoded ahead by a reader thread or loads it on the spot. The
// reader thread and the UI thread share one unlocked hash, so the UI thread joins the reader
// before touching it.
QColor SkinLook::FromArgb(std::uint32_t argb) {
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

QColor SkinLook::Color(const std::string& text) {
    std::uint32_t argb = 0;
    if (!ui::ParseColor(text, argb)) return {};
    return FromArgb(argb);
}

// A fully transparent colour is still valid and is returned as it is; only text that is no colour
// gives the fallback.
QColor SkinLook::AttrColor(const ui::CControlUI* c, const char* name, QColor fallback) {
    QColor col = Color(c->GetAttribute(name));
    return col.isValid() ? col : fallback;
}

// The whole text must be a decimal number: "12" gives 12, while "12px" gives the fallback.
int SkinLook::AttrInt(const ui::CControlUI* c, const char* name, int fallback) {
    const std::string v = c->GetAttribute(name);
    if (v.empty()) return fallback;
    bool ok = false;
    const int n = QString::fromStdString(v).toInt(&ok);
    return ok ? n : fallback;
}

bool SkinLook::AttrBool(const ui::CControlUI* c, const char* name) {
    return ui::ParseBool(c->GetAttribute(name));
}

QMargins SkinLook::AttrMargins(const ui::CControlUI* c, const char* name) {
    ui::Rect rc;
    if (!ui::ParseRect(c->GetAttribute(name), rc)) return {};
    return QMargins(rc.left, rc.top, rc.right, rc.bottom);
}

ImageAttr SkinLook::Image(const std::string& attr) {
    ImageAttr out;
    if (attr.empty()) return out;
    const QString s = QString::fromStdString(attr);
    auto field = [&](const QString& key) -> QString {
        const int at = s.indexOf(key + "='");
        if (at < 0) return {};
        const int start = at + key.size() + 2;
        const int end = s.indexOf('\'', start);
        return end < 0 ? QString() : s.mid(start, end - start);
    };
    // "res" wins over "file"; text with neither is taken whole as the path.
    QString file = s.contains("res='") ? field("res") : (s.contains("file='") ? field("file") : s);
    if (file.isEmpty() || file.startsWith('#')) return out;  // a colour is no image
    out.file = QString::fromStdString(ui::ResolveResourcePath(file.toStdString()));
    const QStringList d = field("dest").split(',');
    if (d.size() == 4) {
        // The skin's right and bottom lie outside the image, QRect's corner points inside, hence
        // the - 1: "4,2,20,18" becomes (4,2) to (19,17), 16 by 16 pixels.
        out.dest =
            QRect(QPoint(d[0].toInt(), d[1].toInt()), QPoint(d[2].toInt() - 1, d[3].toInt() - 1));
        out.hasDest = true;
    }
    return out;
}

namespace {
// Pixmaps must go before the application object does, not with the other statics after it.
QHash<QString, QPixmap>* g_pixmaps = nullptr;
// Images read ahead, for Pixmap to take once the thread that reads them is done.
std::thread g_reader;
// Belongs to the reader thread while it runs; call TakeReadAhead before any access from the UI
// thread.
QHash<QString, QImage> g_readAhead;

void TakeReadAhead() {
    if (g_reader.joinable()) g_reader.join();
}

// The join comes first because the thread may still be inserting, and because destroying a
// joinable std::thread ends the program.
void DropPixmaps() {
    TakeReadAhead();
    g_readAhead.clear();
    delete g_pixmaps;
    g_pixmaps = nullptr;
}

void CachePixmaps() {
    if (g_pixmaps != nullptr) return;
    g_pixmaps = new QHash<QString, QPixmap>();
    qAddPostRoutine(DropPixmaps);
}

// A file is read as the format its suffix names: left to find the format itself, Qt loads
// every image plugin to ask each whether it reads it (some 2 ms on the way to the first
// frame). A file whose suffix is wrong is still read, by the search. Any thread.
QImage LoadImage(const QString& file) {
    const int dot = file.lastIndexOf('.');
    if (dot >= 0) {
        QImageReader reader(file, file.mid(dot + 1).toLatin1().toLower());
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    return QImage(file);
}
}  // namespace

void SkinLook::ReadAhead(const QStringList& files) {
    CachePixmaps();
    TakeReadAhead();
    QStringList wanted;
    for (const QString& file : files) {
        if (!file.isEmpty() && !g_pixmaps->contains(file) && !g_readAhead.contains(file) &&
            !wanted.contains(file))
            wanted.append(file);
    }
    if (wanted.isEmpty()) return;
    // The thread decodes to QImage only, since a QPixmap belongs to the UI thread. It works on its
    // own copy of the list.
    g_reader = std::thread([wanted] {
        for (const QString& file : wanted) {
            QImage image = LoadImage(file);
            // The form a pixmap keeps, so that making one is a copy of the pixels.
            if (image.hasAlphaChannel()) image.convertTo(QImage::Format_ARGB32_Premultiplied);
            g_readAhead.insert(file, std::move(image));
        }
    });
}

const QPixmap& SkinLook::Pixmap(const QString& file) {
    CachePixmaps();
    auto it = g_pixmaps->find(file);
    if (it == g_pixmaps->end()) {
        // Only a miss waits, and then for the whole batch, not just for this file.
        TakeReadAhead();
        QImage image = g_readAhead.take(file);
        if (image.isNull()) image = LoadImage(file);
        // A null pixmap is cached too, so a missing file isn't looked for again at each paint. The
        // returned reference points into the hash: use it before another file is inserted.
        it = g_pixmaps->insert(file, QPixmap::fromImage(std::move(image)));
    }
    return *it;
}

void SkinLook::DrawImage(QPainter& p, const ImageAttr& image, const QRect& control) {
    if (image.file.isEmpty()) return;
    const QPixmap& pm = Pixmap(image.file);
    if (pm.isNull()) return;
    const QRect target = image.hasDest ? image.dest.translated(control.topLeft()) : control;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, pm);
    p.restore();
}

QFont SkinLook::FontById(const ui::CPaintManagerUI* pm, int id) {
    const ui::FontInfo* info = pm != nullptr ? pm->GetFont(id) : nullptr;
    if (info == nullptr && pm != nullptr) info = pm->GetDefaultFont();
    QFont f(info != nullptr ? QString::fromStdString(info->name) : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(info != nullptr && info->size > 0 ? info->size : 12);
    if (info != nullptr) {
        f.setBold(info->bold);
        f.setItalic(info->italic);
        f.setUnderline(info->underline);
    }
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont SkinLook::Font(const ui::CControlUI* c) {
    int id = -1;
    if (auto* label = dynamic_cast<const ui::CLabelUI*>(c)) {
        id = label->GetFont();
    } else {
        id = AttrInt(c, "font", -1);
    }
    return FontById(c->GetManager(), id);
}

// Unknown words leave the default in place: the caller's horizontally, centred vertically.
int SkinLook::Alignment(const ui::CControlUI* c, int defaultHorizontal) {
    const std::string a = c->GetAttribute("align");
    int h = defaultHorizontal;
    if (a == "left") h = Qt::AlignLeft;
    if (a == "center") h = Qt::AlignHCenter;
    if (a == "right") h = Qt::AlignRight;
    const std::string va = c->GetAttribute("valign");
    int v = Qt::AlignVCenter;
    if (va == "top") v = Qt::AlignTop;
    if (va == "bottom") v = Qt::AlignBottom;
    return h | v;
}

}  // namespace ui::qt
