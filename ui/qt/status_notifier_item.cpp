// SPDX-License-Identifier: MIT
#include "ui/qt/status_notifier_item.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QImage>
#include <span>

#include "os/byte_order.h"
#include "ui/qt/dbus_properties.h"
#include "ui/qt/status_notifier_types.h"

namespace ui::qt {

namespace {

// Puts a tray icon and its menu on the session's D-Bus by the StatusNotifierItem and dbusmenu
// protocols. Two virtual objects answer the tray's calls, one for the icon and one for the menu,
// and pass the user's choices to the handlers held by the owning item. The owner exports both,
// takes a bus name, registers it with the watcher service and then asks whether a tray host is
// there to show it; it does so again when the watcher gets a new owner. Setters change the state
// first and then send a signal, on which the tray reads the state back.
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr uint kMenuVersion = 3;
// The sizes trays draw a StatusNotifierItem at, from a 16-pixel panel to a 64-pixel dock.
constexpr int kPixmapSizes[] = {16, 22, 24, 32, 48, 64};
constexpr int kArgbBytes = 4;

QString Latin(const char* s) {
    return QString::fromLatin1(s);
}

// Gives one pixmap for each tray size, or none for a null image. The aspect ratio is kept, so the
// real width and height are read back from the scaled image: a 32 by 16 image at size 16 becomes
// 16 by 8, which takes 16 * 8 * 4 = 512 bytes.
SniPixmaps PixmapsOf(const QImage& image) {
    SniPixmaps out;
    if (image.isNull()) return out;
    for (const int size : kPixmapSizes) {
        const QImage scaled =
            image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        SniPixmap p;
        p.width = scaled.width();
        p.height = scaled.height();
        p.argb.resize(static_cast<qsizetype>(p.width) * p.height * kArgbBytes);
        auto bytes = std::span(reinterpret_cast<std::uint8_t*>(p.argb.data()),
                               static_cast<std::size_t>(p.argb.size()));
        // The protocol wants ARGB in network byte order whatever the machine's own order, so each
        // pixel is written as a 32-bit number and not copied from the image's memory. Opaque red,
        // 0xFFFF0000, goes out as FF FF 00 00.
        std::size_t at = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x, at += kArgbBytes)
                os::PutBe32(bytes, at, static_cast<std::uint32_t>(scaled.pixel(x, y)));
        }
        out.append(p);
    }
    return out;
}

// dbusmenu marks a mnemonic with '_'; a name's own underscores are doubled.
QString MenuLabel(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('_'), QLatin1String("__"));
}

// Decides whether the tray hears of a change. A field of TrayMenuItem that the menu shows must be
// compared here, or a change in it alone would be taken for the same menu. Order counts: the same
// items in another order are another menu.
bool SameMenu(const std::vector<ui::TrayMenuItem>& a, const std::vector<ui::TrayMenuItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ui::TrayMenuItem& x = a[i];
        const ui::TrayMenuItem& y = b[i];
        if (x.name != y.name || x.text != y.text || x.enabled != y.enabled || x.radio != y.radio ||
            x.checked != y.checked || x.separatorBefore != y.separatorBefore)
            return false;
    }
    return true;
}

}  // namespace

// Answers calls on the icon's path. It keeps the texts and pixmaps the owner sets and builds the
// property map from them afresh for each message, so the tray reads the current state without any
// update step.
class StatusNotifierItem::ItemObject final : public QDBusVirtualObject {
  public:
    explicit ItemObject(const Handlers& handlers) : handlers_(handlers) {}

    // Messages are dispatched by hand, so nothing ties this text to the code: a property added to
    // Properties() or a method added to handleMessage must be declared here as well for tools that
    // introspect the item.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/>"
            "<signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Property reads come in on the standard properties interface and not on the item's own,
        // so they must be tried before the interface check below, which would turn them away.
        if (AnswerProperties(message, connection, Latin(kItemInterface), Properties())) return true;
        if (message.interface() != Latin(kItemInterface)) return false;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("Activate") || member == QLatin1String("SecondaryActivate")) {
            if (handlers_.activate) handlers_.activate();
        } else if (member == QLatin1String("ContextMenu")) {
            // value() gives an invalid QVariant for a missing argument, which toInt reads as 0, so
            // a call without coordinates opens the menu at 0, 0.
            if (handlers_.contextMenu)
                handlers_.contextMenu(args.value(0).toInt(), args.value(1).toInt());
        } else if (member != QLatin1String("Scroll")) {
            return false;
        }
        connection.send(message.createReply());
        return true;
    }

    // The tooltip shares the item's title and icon name, so a change of either changes the tooltip
    // too. Empty overlay and attention entries are still listed, so that a tray asking for one by
    // name finds a value of the right type.
    QVariantMap Properties() const {
        SniToolTip tip;
        tip.iconName = iconName;
        tip.title = title;
        tip.text = toolTip;
        // The desktop file name comes first, as trays can match it to the installed application;
        // the plain application name stands in when none is set.
        QString id = QGuiApplication::desktopFileName();
        if (id.isEmpty()) id = QCoreApplication::applicationName();
        return {
            {QStringLiteral("Category"), QStringLiteral("Hardware")},
            {QStringLiteral("Id"), id},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconName"), iconName},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(SniPixmaps{})},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(SniPixmaps{})},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(tip)},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(Latin(kMenuPath)))},
            {QStringLiteral("IconThemePath"), QString()},
        };
    }

    QString title;
    QString toolTip;
    QString iconName;
    SniPixmaps pixmaps;

  private:
    // A reference to the owner's handlers, which must outlive this object.
    const Handlers& handlers_;
};

// Serves the menu as a flat list under one root. Refresh copies the items from the menu handler
// and lays them out as entries, separators included; the D-Bus methods then work on that copy, so
// what the tray is told stays the same between two refreshes.
class StatusNotifierItem::MenuObject final : public QDBusVirtualObject {
  public:
    explicit MenuObject(const Handlers& handlers) : handlers_(handlers) {}

    // Reads the menu source; true when it gives something else than the layout last served.
    bool Refresh() {
        std::vector<ui::TrayMenuItem> items =
            handlers_.menu ? handlers_.menu() : std::vector<ui::TrayMenuItem>{};
        // Revision 0 means the menu was never read, so the first call goes through even when the
        // menu is empty and the tray never sees revision 0. Later calls go on only for a real
        // difference, which keeps the entries and their ids as they are.
        if (revision_ != 0 && SameMenu(items, items_)) return false;
        items_ = std::move(items);
        entries_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            // A separator is an entry of its own, dropped when it would open the menu. Items A and
            // B, with a separator before B, give the entries 0, -1, 1 and so the ids 1 for A, 2
            // for the line and 3 for B.
            if (items_[i].separatorBefore && !entries_.empty()) entries_.push_back(kSeparator);
            entries_.push_back(static_cast<int>(i));
        }
        // Goes up only together with new contents, so equal revisions mean an equal menu.
        ++revision_;
        return true;
    }
    uint Revision() const { return revision_; }

    // As with the icon's object, this is only a description: the signatures must be kept in step
    // with the argument and reply types that handleMessage reads and sends.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"com.canonical.dbusmenu\">"
            "<property name=\"Version\" type=\"u\" access=\"read\"/>"
            "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
            "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"i\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/><arg type=\"(ia{sv}av)\" direction=\"out\"/>"
            "</method>"
            "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/>"
            "<arg type=\"as\" direction=\"in\"/><arg type=\"a(ia{sv})\" direction=\"out\"/>"
            "</method>"
            "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
            "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"in\"/></method>"
            "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/>"
            "<arg type=\"ai\" direction=\"out\"/></method>"
            "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"b\" direction=\"out\"/></method>"
            "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/>"
            "<arg type=\"ai\" direction=\"out\"/><arg type=\"ai\" direction=\"out\"/></method>"
            "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/>"
            "<arg type=\"a(ias)\"/></signal>"
            "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
            "<signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/>"
            "</signal>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantMap properties = {
            {QStringLiteral("Version"), kMenuVersion},
            {QStringLiteral("TextDirection"),
             QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList{}},
        };
        // Tried first for the same reason as in the icon's object: the interface check that
        // follows would refuse property calls.
        if (AnswerProperties(message, connection, Latin(kMenuInterface), properties)) return true;
        if (message.interface() != Latin(kMenuInterface)) return false;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("GetLayout")) {
            // Served as it is now; the revision tells the tray it is new.
            Refresh();
            const int parent = args.value(0).toInt();
            const QStringList names = args.value(2).toStringList();
            // Checked after Refresh, so the id is judged against the menu being served and not the
            // one before it.
            if (!Known(parent)) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                         QStringLiteral("no such item")));
                return true;
            }
            MenuLayout layout{parent, PropertiesOf(parent, names), {}};
            // A depth of 0 asks for the item alone.
            if (parent == 0 && args.value(1).toInt() != 0) {
                for (std::size_t i = 0; i < entries_.size(); ++i) {
                    const int id = IdAt(i);
                    // The protocol types the children as an array of variants, so each one is
                    // wrapped. Without the wrapper the reply would not match the declared
                    // "(ia{sv}av)".
                    layout.children.append(QDBusVariant(
                        QVariant::fromValue(MenuLayout{id, PropertiesOf(id, names), {}})));
                }
            }
            connection.send(message.createReply(
                QVariantList{QVariant::fromValue(revision_), QVariant::fromValue(layout)}));
        } else if (member == QLatin1String("GetGroupProperties")) {
            QList<int> ids = qdbus_cast<QList<int>>(args.value(0));
            const QStringList names = args.value(1).toStringList();
            // An empty list asks for the entries as a whole; the root isn't among them.
            if (ids.isEmpty()) {
                for (std::size_t i = 0; i < entries_.size(); ++i) ids.append(IdAt(i));
            }
            MenuItemPropertiesList out;
            for (const int id : ids) {
                // Unknown ids are left out of the answer and don't fail the call, so a tray with a
                // slightly older layout still gets the rest.
                if (Known(id)) out.append({id, PropertiesOf(id, names)});
            }
            connection.send(message.createReply(QVariant::fromValue(out)));
        } else if (member == QLatin1String("GetProperty")) {
            const int id = args.value(0).toInt();
            // Read with no name filter, so that a property the item doesn't carry can be told
            // apart and answered with an error below.
            const QVariantMap props = PropertiesOf(id, {});
            const QString name = args.value(1).toString();
            if (!Known(id) || !props.contains(name)) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, name));
            } else {
                connection.send(
                    message.createReply(QVariant::fromValue(QDBusVariant(props.value(name)))));
            }
        } else if (member == QLatin1String("Event")) {
            Event(args.value(0).toInt(), args.value(1).toString());
            connection.send(message.createReply());
        } else if (member == QLatin1String("EventGroup")) {
            QList<int> errors;
            // Unknown ids are collected before any event runs, since a handler may change the menu
            // and with it what an id stands for.
            for (const MenuEvent& e : qdbus_cast<MenuEvents>(args.value(0))) {
                if (!Known(e.id)) errors.append(e.id);
            }
            // Answered before the choices are carried out, as Event is: a choice may end the
            // program.
            connection.send(message.createReply(QVariant::fromValue(errors)));
            for (const MenuEvent& e : qdbus_cast<MenuEvents>(args.value(0))) Event(e.id, e.eventId);
        } else if (member == QLatin1String("AboutToShow")) {
            // True tells the tray to fetch the layout again before it opens the menu. This is
            // where a menu that changed without a call to MenuChanged is noticed.
            const bool changed = Refresh();
            connection.send(message.createReply(changed));
        } else if (member == QLatin1String("AboutToShowGroup")) {
            const bool changed = Refresh();
            QList<int> updates;
            // The root is the one submenu, so its id 0 stands for the whole menu whichever ids
            // were asked about. The second list is for ids not found and stays empty.
            if (changed) updates.append(0);
            connection.send(message.createReply(
                QVariantList{QVariant::fromValue(updates), QVariant::fromValue(QList<int>{})}));
        } else {
            return false;
        }
        return true;
    }

  private:
    // Negative, so it can't be mistaken for an index in items_.
    static constexpr int kSeparator = -1;

    // Ids: 0 the root, n + 1 the n-th entry (an item or a separator).
    int IdAt(std::size_t entry) const { return static_cast<int>(entry) + 1; }
    // Ids start at 1 for the entries, hence <= and not <: with three entries, 0 to 3 are known.
    // The sign is tested first because the cast would turn a negative id into a huge number.
    bool Known(int id) const { return id >= 0 && static_cast<std::size_t>(id) <= entries_.size(); }
    // Null for the root, a separator or an unknown id; PropertiesOf tells these apart by its own
    // tests. The pointer leads into items_ and is good only until a Refresh replaces them.
    const ui::TrayMenuItem* ItemOf(int id) const {
        if (id <= 0 || !Known(id)) return nullptr;
        const int index = entries_[static_cast<std::size_t>(id - 1)];
        return index == kSeparator ? nullptr : &items_[static_cast<std::size_t>(index)];
    }

    // Lists only what differs from the protocol's defaults: an item without "enabled" counts as
    // enabled, and one without "type" as an ordinary item. An unknown id gives an empty map, so
    // callers that must report it check Known themselves.
    QVariantMap PropertiesOf(int id, const QStringList& names) const {
        QVariantMap props;
        if (id == 0) {
            props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else if (const ui::TrayMenuItem* item = ItemOf(id)) {
            props.insert(QStringLiteral("label"), MenuLabel(item->text));
            if (!item->enabled) props.insert(QStringLiteral("enabled"), false);
            // The state is sent for an unchecked radio item too, because a missing "toggle-state"
            // means undetermined and not off. "checked" has no effect on an item that isn't a
            // radio item.
            if (item->radio) {
                props.insert(QStringLiteral("toggle-type"), QStringLiteral("radio"));
                props.insert(QStringLiteral("toggle-state"), item->checked ? 1 : 0);
            }
        } else if (Known(id)) {
            props.insert(QStringLiteral("type"), QStringLiteral("separator"));
        }
        // No names means all properties. Names the item doesn't have are passed over.
        if (names.isEmpty()) return props;
        QVariantMap asked;
        for (const QString& n : names) {
            if (props.contains(n)) asked.insert(n, props.value(n));
        }
        return asked;
    }

    // Trays also send events such as "opened" and "hovered"; only a click counts as a choice. The
    // enabled flag is tested here again, as the tray's picture of the menu may be older than this
    // one.
    void Event(int id, const QString& eventId) {
        const ui::TrayMenuItem* item = ItemOf(id);
        if (item == nullptr || eventId != QLatin1String("clicked") || !item->enabled) return;
        // A copy: the handler may change the menu.
        const std::string name = item->name;
        if (handlers_.menuItem) handlers_.menuItem(name);
    }

    const Handlers& handlers_;
    // Items as the handler last gave them; replaced together with entries_, whose indexes point
    // into them.
    std::vector<ui::TrayMenuItem> items_;
    std::vector<int> entries_;  // the index in items_ of each entry, or kSeparator
    uint revision_ = 0;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, int number, Handlers handlers)
    : bus_(std::move(bus)), handlers_(std::move(handlers)) {
    // The custom types must be known to Qt's D-Bus code before any of them is sent or read, so
    // this comes ahead of the export.
    RegisterStatusNotifierTypes();
    // The protocol's name form is the process id and a number: process 4321 with number 1 gets
    // "org.kde.StatusNotifierItem-4321-1". Items in one process need different numbers.
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(number);
    // Both objects keep a reference to handlers_, the member, and not to the constructor's
    // argument, which has been moved from by now.
    item_ = std::make_unique<ItemObject>(handlers_);
    menu_ = std::make_unique<MenuObject>(handlers_);
    // Calls the menu handler during construction, so it must be ready by then. The first layout is
    // in place before the tray can ask for it.
    menu_->Refresh();
    if (!bus_.isConnected()) return;
    // The paths are the connection's: a second item in one process is not exported, and
    // takes nothing of the first's.
    const bool itemPath = bus_.registerVirtualObject(Latin(kItemPath), item_.get());
    const bool menuPath = itemPath && bus_.registerVirtualObject(Latin(kMenuPath), menu_.get());
    // The name is taken last, once both paths answer, so that whoever sees it appear can call the
    // objects at once.
    exported_ = menuPath && bus_.registerService(service_);
    if (!exported_) {
        // Takes back just what this item registered. A path that was refused may belong to another
        // item on the connection and must be left alone.
        if (itemPath) bus_.unregisterObject(Latin(kItemPath));
        if (menuPath) bus_.unregisterObject(Latin(kMenuPath));
        return;
    }

    // The watcher's signals start this timer instead of asking at once: a burst of them restarts
    // it and ends in one query. The timer is also the context of the callbacks that capture this,
    // so they stop when it is destroyed.
    hostSignal_.setSingleShot(true);
    hostSignal_.setInterval(0);
    QObject::connect(&hostSignal_, &QTimer::timeout, &hostSignal_, [this] { AskForHost(); });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.connect(Latin(kWatcherService), Latin(kWatcherPath), Latin(kWatcherService),
                     Latin(signal), &hostSignal_, SLOT(start()));
    watcher_ = std::make_unique<QDBusServiceWatcher>(Latin(kWatcherService), bus_,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, &hostSignal_,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         // A watcher that went forgets its items; a new one learns of this one.
                         if (newOwner.isEmpty()) {
                             SetHosted(false);
                         } else {
                             Register();
                         }
                     });
    // The service watcher reports only later changes of owner, so a watcher that is already
    // running has to be told here.
    Register();
}

StatusNotifierItem::~StatusNotifierItem() {
    // Without an export there is nothing to take back, and the paths may be another item's on the
    // same connection.
    if (!exported_) return;
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.disconnect(Latin(kWatcherService), Latin(kWatcherPath), Latin(kWatcherService),
                        Latin(signal), &hostSignal_, SLOT(start()));
    // The name goes before the objects, so nobody finds it on the bus with nothing behind it.
    bus_.unregisterService(service_);
    bus_.unregisterObject(Latin(kItemPath));
    bus_.unregisterObject(Latin(kMenuPath));
}

// Sends the bus name to the watcher without blocking the UI thread. An error, such as no watcher
// on the bus, counts as no host. Success only means the item was accepted, so a second question
// finds out whether a tray is there to show it.
void StatusNotifierItem::Register() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Latin(kWatcherService), Latin(kWatcherPath), Latin(kWatcherService),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), &hostSignal_);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, &hostSignal_,
                     [this](QDBusPendingCallWatcher* done) {
                         // The callback frees the call object itself; one still pending goes with
                         // the timer, its parent.
                         done->deleteLater();
                         if (done->isError()) {
                             SetHosted(false);
                         } else {
                             AskForHost();
                         }
                     });
}

// Asks for the state afresh rather than working it out from the signal that came in: one host
// leaving doesn't mean that none is left.
void StatusNotifierItem::AskForHost() {
    QDBusMessage call = QDBusMessage::createMethodCall(Latin(kWatcherService), Latin(kWatcherPath),
                                                       Latin(kProperties), QStringLiteral("Get"));
    call << Latin(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), &hostSignal_);
    QObject::connect(
        pending, &QDBusPendingCallWatcher::finished, &hostSignal_,
        [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusMessage reply = done->reply();
            // The order matters: an error or an empty reply stops the test before first() is
            // called on a list that may have no element. The properties interface wraps its answer
            // in a variant, which is unwrapped before the bool is read.
            const bool host =
                !done->isError() && !reply.arguments().isEmpty() &&
                qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
            SetHosted(host);
        });
}

void StatusNotifierItem::SetHosted(bool hosted) {
    // Repeated answers are dropped, so the handler hears of a real change only. The new state is
    // stored before the call, so the handler finds it already in place.
    if (hosted == hosted_) return;
    hosted_ = hosted;
    if (handlers_.hostChanged) handlers_.hostChanged();
}

void StatusNotifierItem::Emit(const QString& path, const QString& interface, const QString& name,
                              const QVariantList& arguments) {
    // Lets the setters run on an item that isn't exported: they still store their state, but
    // nothing is sent.
    if (!exported_) return;
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    bus_.send(signal);
}

void StatusNotifierItem::SetIcon(const QString& file, const QString& name) {
    if (name == item_->iconName && file == iconFile_) return;
    // Reading and scaling the file six times is the costly part, so a change of name alone keeps
    // the pixmaps. The test is on the path: new contents under the same path don't count as a
    // change.
    if (file != iconFile_) item_->pixmaps = PixmapsOf(QImage(file));
    iconFile_ = file;
    item_->iconName = name;
    // The signal carries no data; the tray answers it by reading the icon properties, so they must
    // be up to date before it is sent.
    Emit(Latin(kItemPath), Latin(kItemInterface), QStringLiteral("NewIcon"));
}

void StatusNotifierItem::SetToolTip(const QString& title, const QString& text) {
    const bool newTitle = title != item_->title;
    if (!newTitle && text == item_->toolTip) return;
    item_->title = title;
    item_->toolTip = text;
    // The title is part of the tooltip as well, so a new title sends both signals, while a new
    // text sends only the second.
    if (newTitle) Emit(Latin(kItemPath), Latin(kItemInterface), QStringLiteral("NewTitle"));
    Emit(Latin(kItemPath), Latin(kItemInterface), QStringLiteral("NewToolTip"));
}

// Call this when the menu's source may have changed; a call without a real change sends nothing.
// The 0 names the root as the part to read again, so even a moved check mark makes the tray fetch
// the whole menu.
void StatusNotifierItem::MenuChanged() {
    if (!menu_->Refresh()) return;
    Emit(Latin(kMenuPath), Latin(kMenuInterface), QStringLiteral("LayoutUpdated"),
         {QVariant::fromValue(menu_->Revision()), 0});
}

}  // namespace ui::qt
