// SPDX-License-Identifier: MIT
// Only one copy of the program runs per user. The first copy holds an exclusive lock on a
// file named by the product string in $XDG_RUNTIME_DIR (else /tmp/varok-<uid>/, a folder
// only this user may use) until it ends, and listens on a local socket beside it; a later
// copy finds the lock taken, asks the first to show itself through the socket and ends.
//
// That request (kind kLocalShowRunningCopy) hands on what the later copy was started with, so
// that the first copy's raise is allowed on Wayland and the launch feedback ends on X11: its
// payload is the activation token (XDG_ACTIVATION_TOKEN) and the startup id
// (DESKTOP_STARTUP_ID), each as a 32-bit length and its bytes, at most kMaxActivationText
// each. The listener answers it at once, once it has posted 1281 with a ticket for
// TakeActivation. The bare 12-byte frame of earlier versions (message 1281 and two parameters)
// is still taken, and a later copy sends it to a first copy that does not know the request.
//
// The same socket takes requests of other tools of the same user (varokctl's store
// commands), so that they change what the running program owns through it. A request frame:
// "VRKQ", version (16 bits), kind (16 bits), payload length (32 bits), 4 reserved bytes, then
// the payload; the answer: "VRKA", version, status, length, reserved, payload. Little-endian
// throughout. A frame with another version, or longer than the limits below, is answered with
// kLocalUnsupported or closed unanswered, so that a frame of a later version never does
// harm here.
//
// The listener serves its clients side by side: one that sends slowly or not at all holds up
// nobody else. A frame must arrive whole within a few seconds of the connection, and an answer
// leave within as long. At most kMaxLocalClients connections are served at once: beyond them
// the oldest that has not sent its frame yet is closed, or, when all wait for answers, the new
// one.
//
// Threads: Acquire, SignalFirstCopy and SendRequest on any one thread; the listener runs its
// own thread and only posts to the window it was given; requests are taken on that window's
// thread (TakeRequest, ServeRequest) and answered there at once or later (Answer).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "os/message.h"

namespace os {

inline constexpr std::uint32_t kMsgShowRunningCopy = 1281;
// Posted to the listener's window for each request; wParam is the ticket for ServeRequest.
inline constexpr std::uint32_t kMsgLocalRequest = kMsgUser + 0x310;

inline constexpr std::uint16_t kLocalRequestVersion = 2;
// The request of a later copy; the store commands' kinds are below it.
inline constexpr std::uint16_t kLocalShowRunningCopy = 0x100;
inline constexpr std::size_t kMaxActivationText = 4096;
inline constexpr std::size_t kMaxRequestPayload = 1 << 20;
inline constexpr std::size_t kMaxReplyPayload = 1 << 16;
inline constexpr std::size_t kMaxLocalClients = 16;

// Statuses of every answer; the request's own meanings start at kLocalFirstOwnStatus.
inline constexpr std::uint16_t kLocalOk = 0;
inline constexpr std::uint16_t kLocalUnsupported = 1;  // unknown version or kind
inline constexpr std::uint16_t kLocalNotServed = 2;  // nothing was done: the window did not take it
// Taken, but the program ended before it answered: part of it may have been done.
inline constexpr std::uint16_t kLocalUnfinished = 3;
inline constexpr std::uint16_t kLocalFirstOwnStatus = 16;

struct LocalRequest {
    std::uint16_t kind = 0;
    std::vector<std::uint8_t> payload;
};

// What a start was given by the desktop that launched it; empty strings where nothing.
struct Activation {
    std::string token;      // XDG_ACTIVATION_TOKEN (Wayland)
    std::string startupId;  // DESKTOP_STARTUP_ID (X11 startup notification)

    static Activation FromEnvironment();
    std::vector<std::uint8_t> Encode() const;
    // False, with `out` unchanged, unless `payload` is exactly one encoded activation.
    static bool Decode(std::span<const std::uint8_t> payload, Activation& out);
};

struct LocalReply {
    std::uint16_t status = kLocalOk;
    std::vector<std::uint8_t> payload;
};

// What SendRequest found.
enum class SendResult {
    kAnswered,   // the reply holds the first copy's answer
    kNoProgram,  // nobody listens: nothing was sent, the caller may work on its own
    kNoAnswer,   // sent, but no answer came: whether it was done is unknown
};

class SingleInstance {
  public:
    enum class Role { kFirst, kSecond, kFailed };

    // `name`: the product string. `folder`: where lock and socket live; empty chooses
    // $XDG_RUNTIME_DIR, else /tmp/varok-<uid>/.
    explicit SingleInstance(std::string name, std::string folder = {});
    // Stops the listener and gives up the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock: kFirst when this copy now holds it, kSecond when another copy does,
    // kFailed when no lock could be made (the caller then runs as if it were first).
    Role Acquire();

    // First copy: accepts connections from later copies of the same user and posts 1281 to
    // `target` for each (wParam: the ticket of its activation, 0 for a bare frame; lParam 0),
    // and kMsgLocalRequest for each other request. False when the socket cannot be made.
    bool StartListening(WindowHandle target);
    // Answers a request that is still waiting with kLocalNotServed (kLocalUnfinished when it
    // was taken and not answered), sends the answers given, then stops. On the target's thread.
    void StopListening();

    // Second copy: delivers 1281 with `activation` to the first copy and waits (at most
    // `timeoutMs`) until it has been handed on. False when no first copy answers (it may still
    // be starting).
    bool SignalFirstCopy(const Activation& activation = Activation::FromEnvironment(),
                         int timeoutMs = 2000);

    // On the thread of the listener's window, for 1281: the activation of `ticket` (wParam),
    // once. False for a bare frame's 0 or a ticket taken before.
    static bool TakeActivation(WParam ticket, Activation& activation);

    // Another tool of the user: hands `request` to the first copy and waits at most
    // `timeoutMs` for its answer.
    SendResult SendRequest(const LocalRequest& request, LocalReply& reply, int timeoutMs);

    // On the thread of the listener's window, for kMsgLocalRequest: the request of `ticket`,
    // which from now on waits for Answer without a time limit. False when the ticket is unknown
    // (the request was withdrawn, or the listener stopped).
    static bool TakeRequest(WParam ticket, LocalRequest& request);
    // The answer to a request taken; sent by the listener. Nothing when it is not waiting.
    static void Answer(WParam ticket, LocalReply reply);
    // TakeRequest, then Answer with what `handler` returns. False when the ticket is unknown.
    using RequestHandler = std::function<LocalReply(const LocalRequest&)>;
    static bool ServeRequest(WParam ticket, const RequestHandler& handler);

    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

    // $XDG_RUNTIME_DIR/ when it is a folder of ours that no other user may write and, for a
    // `name`, short enough for the socket's address; else `fallback` (empty:
    // /tmp/varok-<uid>/), made with mode 0700 and checked to be ours and 0700. Empty when
    // neither will do.
    static std::string DefaultFolder(std::string_view name = {}, std::string fallback = {});

    struct Pending;

    struct Client;

  private:
    void Listen();
    // A client's frame arrived whole: its answer or its request for the window.
    void FrameRead(Client& client);
    // What a client waits for: the window's answer, a withdrawal, or nothing yet.
    void CheckAnswer(Client& client, bool ending);

    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    WindowHandle target_ = 0;
    std::thread listener_;
    bool stopping_ = false;  // under the registry's lock
};

}  // namespace os
