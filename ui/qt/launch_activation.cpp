// SPDX-License-Identifier: MIT
#include "ui/qt/launch_activation.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ui::qt {

namespace {

// Passes a launch's data on to the desktop in the way the running platform needs: an environment
// variable on Wayland, raw xcb requests over Qt's own connection on X11. Prepare picks the branch,
// and an empty token or id skips its own. The X11 branch marks the window first, then sends the
// text from RemoveMessage to the root window in pieces.
constexpr std::size_t kPieceSize = 20;  // the data of one format-8 client message

// Waits for the server's reply, so each call costs a round trip. A failed request gives
// XCB_ATOM_NONE; the reply is malloc memory that the caller of xcb must free.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void EndStartupNotification(QWidget& window, const std::string& startupId) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) return;
    // winId() creates the native window if there is none yet, so the property has a window to sit
    // on.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Asked only for the root window of the screen that this window is on.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (tree == nullptr) return;
    const xcb_window_t root = tree->root;
    std::free(tree);

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_STARTUP_ID"),
                        Atom(c, "UTF8_STRING"), 8, static_cast<std::uint32_t>(startupId.size()),
                        startupId.data());
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    const std::string message = LaunchActivation::RemoveMessage(startupId);
    // A 10-character id without escapes makes 12 + 10 + 2 = 24 bytes: a first piece of 20 under
    // the begin type and a second of 4, whose remaining bytes stay zero from event{}.
    for (std::size_t at = 0; at < message.size(); at += kPieceSize) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = id;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.data() + at,
                    std::min(kPieceSize, message.size() - at));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // xcb buffers requests; without the flush they could wait there until something else is sent.
    xcb_flush(c);
}

}  // namespace

std::string LaunchActivation::RemoveMessage(const std::string& startupId) {
    // The protocol's quoting: a value in double quotes, with '"' and '\' escaped.
    std::string message = "remove: ID=\"";
    for (const char ch : startupId) {
        if (ch == '"' || ch == '\\') message.push_back('\\');
        message.push_back(ch);
    }
    message += "\"";
    // Pushed as a character of its own so that size() counts it and the sending loop transmits it.
    message.push_back('\0');
    return message;
}

void LaunchActivation::Prepare(QWidget& window, const std::string& token,
                               const std::string& startupId) {
    if (!token.empty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    if (!startupId.empty() && QGuiApplication::platformName() == QLatin1String("xcb"))
        EndStartupNotification(window, startupId);
}

}  // namespace ui::qt
