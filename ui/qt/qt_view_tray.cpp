// SPDX-License-Identifier: MIT
// The view's menus and tray icons: the menus' look and items, the tray icons shown through
// StatusNotifierItem and QSystemTrayIcon, and the watch of the desktop's tray (see qt_view.h).
#include <QAction>
#include <QDBusConnection>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidgetAction>

#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/menu_wnd.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/qt/status_notifier_item.h"
#include "ui/qt/tray_watch.h"
#include "ui/resource_manager.h"
#include "ui/tray_icon.h"

namespace ui::qt {

namespace {

// A check mark in `color` (the menu's text colour when invalid), sharp at 100 % and 200 %.
QIcon CheckMark(QColor color) {
    if (!color.isValid()) color = QColor(QStringLiteral("#E6E8EB"));
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        constexpr int kSize = 16;
        QPixmap pixmap(QSize(kSize, kSize) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

void CQtView::StyleMenu(QMenu* menu, const ui::CControlUI* source) {
    auto color = [&](const char* attr, const char* fallback) {
        QColor c = source != nullptr ? SkinLook::AttrColor(source, attr) : QColor();
        return (c.isValid() ? c : QColor(fallback)).name();
    };
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; color: %3; padding: 3px; }"
                       "QMenu::item { padding: 3px 22px 3px 10px; border-radius: 4px; }"
                       "QMenu::item:selected { background: %4; }"
                       "QMenu::item:disabled { color: #6A717C; }"
                       "QMenu::icon { padding-left: 6px; }"
                       "QMenu::indicator { width: 0; }"
                       "QMenu::separator { height: 1px; background: %2; margin: 3px 6px; }")
            .arg(color("bkcolor", "#1D2026"), color("bordercolor", "#30353E"),
                 color("textcolor", "#E6E8EB"), color("itemhotbkcolor", "#2B4F4B")));
    QFont f("DejaVu Sans");
    f.setPixelSize(12);
    menu->setFont(f);
}

void CQtView::OnMenuPopup(ui::CMenuWnd* menu) {
    ui::CMenuUI* root = menu->GetMenuUI();
    if (root == nullptr) return;
    QMenu* m = menus_.value(menu, nullptr);
    if (m == nullptr) {
        m = new QMenu();
        menus_.insert(menu, m);
        QObject::connect(m, &QMenu::aboutToHide, m, [this, menu, m] {
            // Closed without a choice: the library's menu closes too. A chosen item closes it
            // through its click, which arrives after this signal.
            QTimer::singleShot(0, m, [this, menu] {
                if (menus_.contains(menu)) menu->DestroyMenu();
                AfterInput();
            });
        });
    }
    m->clear();
    StyleMenu(m, root);
    for (int i = 0; i < root->GetCount(); ++i) {
        auto* item = dynamic_cast<ui::CMenuElementUI*>(root->GetItemAt(i));
        if (item == nullptr || !item->IsVisible()) continue;
        const std::string section = item->GetAttribute("section");
        if (!section.empty()) {
            // A titled group: a line between groups, then the title, muted and not clickable.
            if (!m->actions().isEmpty()) m->addSeparator();
            auto* title = new QLabel(
                QString::fromStdString(ui::CResourceManager::GetInstance()->GetText(section))
                    .toUpper());
            title->setStyleSheet(
                QStringLiteral("QLabel { color: #8D95A1; padding: 3px 10px 1px 10px; font-size: "
                               "10px; font-weight: bold; }"));
            auto* holder = new QWidgetAction(m);
            holder->setDefaultWidget(title);
            holder->setEnabled(false);
            m->addAction(holder);
        }
        // A line of its own before the item, without a title.
        if (section.empty() && item->GetAttribute("separator") == "true" && !m->actions().isEmpty())
            m->addSeparator();
        QAction* a = m->addAction(QString::fromStdString(item->GetText()));
        if (!item->GetIcon().empty())
            a->setIcon(QIcon(QString::fromStdString(ui::ResolveResourcePath(item->GetIcon()))));
        a->setEnabled(item->IsEnabled());
        if (item->IsChecked()) {
            a->setCheckable(true);
            a->setChecked(true);
            // The style gives the indicator no room; the mark takes the icon's place.
            if (item->GetIcon().empty())
                a->setIcon(CheckMark(SkinLook::AttrColor(root, "textcolor")));
        }
        const std::string name = item->GetName();
        QObject::connect(a, &QAction::triggered, m, [this, menu, name] {
            if (menus_.contains(menu)) menu->ClickItem(name);
            AfterInput();
        });
    }
    const ui::Rect rc = menu->GetWindowRect();
    m->popup(QPoint(rc.left, rc.top));
}

void CQtView::OnTrayChanged(ui::CTrayIcon* tray) {
    if (trayWatch_ == nullptr) {
        trayWatch_ = std::make_unique<TrayWatch>([this] { OnTrayHostChanged(); });
        trayShown_ = IsTrayAvailable();
    }
    QSystemTrayIcon* t = trays_.value(tray, nullptr);
    if (t == nullptr) {
        // The window chose its close action before its icon was made, and nothing watched
        // the tray in between: one that came meanwhile is news to it.
        tray->OnTrayAvailability(trayShown_);
        t = new QSystemTrayIcon();
        trays_.insert(tray, t);
        QObject::connect(t, &QSystemTrayIcon::activated, t,
                         [this, tray](QSystemTrayIcon::ActivationReason why) {
                             if (!trays_.contains(tray)) return;
                             if (why == QSystemTrayIcon::Trigger)
                                 tray->OnMouseEvent(ui::kMsgLButtonUp);
                             if (why == QSystemTrayIcon::Context)
                                 tray->OnMouseEvent(ui::kMsgRButtonUp);
                             AfterInput();
                         });
        MakeItem(tray);
    }
    const QString file = tray->GetIcon().empty()
                             ? QString()
                             : QString::fromStdString(ui::ResolveResourcePath(tray->GetIcon()));
    // Set again only when it is another: the tooltip changes with every battery report.
    static const char* const kIconFile = "varokIconFile";
    if (!file.isEmpty() && t->property(kIconFile).toString() != file) {
        t->setIcon(QIcon(file));
        t->setProperty(kIconFile, file);
    }
    const QString tip = QString::fromStdString(tray->GetTooltipText());
    t->setToolTip(tip);
    if (StatusNotifierItem* item = ItemOf(tray)) {
        item->SetIcon(file, QString::fromStdString(tray->GetIconName()));
        // The first line names the program; what follows is the news.
        const qsizetype line = tip.indexOf(QLatin1Char('\n'));
        item->SetToolTip(tip.left(line), line < 0 ? QString() : tip.mid(line + 1));
        item->MenuChanged();
    }
    t->setVisible(ShowsQtIcon(tray));
}

StatusNotifierItem* CQtView::MakeItem(ui::CTrayIcon* tray) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    StatusNotifierItem::Handlers h;
    h.activate = [this, tray] {
        tray->OnMouseEvent(ui::kMsgLButtonUp);
        AfterInput();
    };
    h.contextMenu = [this, tray](int x, int y) {
        tray->OnContextMenu({x, y});
        AfterInput();
    };
    h.menuItem = [this, tray](const std::string& name) {
        tray->OnMenuItem(name);
        AfterInput();
    };
    h.menu = [tray] { return tray->MenuItems(); };
    h.hostChanged = [this] { OnTrayHostChanged(); };
    auto* item = new StatusNotifierItem(bus, ++itemsMade_, std::move(h));
    items_.insert(tray, item);
    return item;
}

StatusNotifierItem* CQtView::ItemOf(const ui::CTrayIcon* tray) const {
    return items_.value(tray, nullptr);
}

bool CQtView::ShowsQtIcon(ui::CTrayIcon* tray) const {
    const StatusNotifierItem* item = ItemOf(tray);
    return tray->IsVisible() && (item == nullptr || !item->Hosted()) && trayWatch_ != nullptr &&
           trayWatch_->XEmbedTray();
}

void CQtView::OnTrayHostChanged() {
    const bool newTray = trayWatch_ != nullptr && trayWatch_->Rearm();
    const bool available = IsTrayAvailable();
    for (auto it = trays_.begin(); it != trays_.end(); ++it) {
        // Shown afresh, so that each icon docks in the tray there is now (a new one, or the
        // one that replaced the last).
        if (newTray) it.value()->setVisible(false);
        it.value()->setVisible(ShowsQtIcon(it.key()));
    }
    if (available == trayShown_) return;
    trayShown_ = available;
    for (ui::CTrayIcon* tray : trays_.keys()) tray->OnTrayAvailability(available);
    AfterInput();
}

void CQtView::OnTrayRemoved(ui::CTrayIcon* tray) {
    delete items_.take(tray);
    if (QSystemTrayIcon* t = trays_.take(tray)) {
        t->hide();
        t->deleteLater();
    }
}

bool CQtView::IsTrayAvailable() {
    for (const StatusNotifierItem* item : items_) {
        if (item->Hosted()) return true;
    }
    // Qt's own answer speaks of whichever kind of tray it chose at its first look, which for a
    // StatusNotifier watcher means a watcher, not a host that shows anything; once the tray is
    // followed, the XEmbed selection speaks for that kind.
    if (trayWatch_ != nullptr) return trayWatch_->XEmbedTray();
    return QSystemTrayIcon::isSystemTrayAvailable();
}
}  // namespace ui::qt
