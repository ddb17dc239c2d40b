// SPDX-License-Identifier: MIT
#include "os/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "os/byte_order.h"
#include "os/local_frame_reader.h"
#include "os/trace.h"

namespace os {

namespace {

// What a later copy sends: the message and its two parameters, 32-bit little-endian each; the
// first copy answers with one byte once it has posted the message.
constexpr std::size_t kFrameSize = 12;
constexpr std::size_t kFrameMessage = 0;
constexpr std::size_t kFrameWParam = 4;
constexpr std::size_t kFrameLParam = 8;
static_assert(kFrameLParam + 4 == kFrameSize);
constexpr std::uint8_t kAck = 1;
// How long a client may take to send its whole frame, and to take its whole answer: one that
// connects and then stalls or drips must not keep its connection, nor the program's end.
constexpr auto kClientDeadline = std::chrono::seconds(5);
// How long a request may wait for the window's thread to take it (a modal dialog still
// dispatches, so this is only reached when the program hangs).
constexpr auto kServeTimeout = std::chrono::seconds(30);
constexpr std::size_t kReadChunk = 64 * 1024;

using Steady = std::chrono::steady_clock;

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads exactly `size` bytes, waiting at most `timeoutMs` for each part.
bool ReadAll(int fd, std::uint8_t* out, std::size_t size, int timeoutMs) {
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = ::recv(fd, out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* in, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, in + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid();
}

// Requests of the listener, by ticket: those waiting for the window's thread to take them,
// and those taken and not answered yet. There is one listener per process.
struct Registry {
    std::mutex mutex;
    std::map<WParam, std::shared_ptr<SingleInstance::Pending>> waiting;
    std::map<WParam, std::shared_ptr<SingleInstance::Pending>> taken;
    std::map<WParam, Activation> activations;  // posted with 1281, not taken yet
    WParam lastTicket = 0;
    int wake = -1;  // the listener's wake pipe, written when an answer is given
};

Registry& Requests() {
    static Registry registry;
    return registry;
}

void Wake(int fd) {
    const std::uint8_t byte = 1;
    if (fd >= 0) (void)!::write(fd, &byte, 1);
}

}  // namespace

struct SingleInstance::Pending {
    LocalRequest request;
    LocalReply reply;
    bool answered = false;
};

struct SingleInstance::Client {
    int fd = -1;
    Steady::time_point deadline;
    LocalFrameReader frame;
    enum class Phase { kReading, kWaiting, kWriting } phase = Phase::kReading;
    WParam ticket = 0;
    std::shared_ptr<Pending> pending;
    Steady::time_point takeBy;
    bool taken = false;  // by the window's thread: no time limit from then on
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;

    void Send(std::vector<std::uint8_t> bytes) {
        out = std::move(bytes);
        sent = 0;
        phase = Phase::kWriting;
        deadline = Steady::now() + kClientDeadline;
    }
    void SendReply(LocalReply reply) {
        if (reply.payload.size() > kMaxReplyPayload) {
            Trace("SingleInstance: reply of %zu bytes not sent\n", reply.payload.size());
            reply = LocalReply{kLocalNotServed, {}};
        }
        Send(EncodeLocalFrame(true, reply.status, reply.payload));
    }
    // False once the answer has gone, or cannot go.
    bool Flush() {
        while (sent < out.size()) {
            const ssize_t n =
                ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return false;
    }
};

std::string SingleInstance::DefaultFolder(std::string_view name, std::string fallback) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        // A folder another user owns or may write (one kept across su, say) would let that
        // user take the lock's name first or plant a socket; a socket path longer than the
        // address holds could not be bound, and this copy would run unseen.
        const std::string folder = WithSlash(runtime);
        struct stat st {};
        sockaddr_un addr{};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 022) != 0) {
            Trace("SingleInstance: %s is not a folder of ours alone\n", folder.c_str());
        } else if (!name.empty() && !FillAddress(folder + std::string(name) + ".sock", addr)) {
            Trace("SingleInstance: a socket in %s would not fit its address\n", folder.c_str());
        } else {
            return folder;
        }
    }
    // /tmp is shared: the folder must be ours alone, or another user could take the name
    // first or read what is sent.
    if (fallback.empty()) fallback = "/tmp/varok-" + std::to_string(::getuid());
    while (fallback.size() > 1 && fallback.back() == '/') fallback.pop_back();
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        Trace("SingleInstance: %s is not a private folder\n", fallback.c_str());
        return {};
    }
    return fallback + "/";
}

SingleInstance::SingleInstance(std::string name, std::string folder) {
    if (folder.empty()) folder = DefaultFolder(name);
    if (folder.empty()) return;
    folder = WithSlash(folder);
    lockPath_ = folder + name + ".lock";
    socketPath_ = folder + name + ".sock";
}

SingleInstance::~SingleInstance() {
    StopListening();
    if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Role SingleInstance::Acquire() {
    if (lockFd_ >= 0) return Role::kFirst;
    if (lockPath_.empty()) return Role::kFailed;
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Role::kFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        return Role::kFirst;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Role::kSecond : Role::kFailed;
}

bool SingleInstance::StartListening(WindowHandle target) {
    if (listener_.joinable()) return true;
    if (lockFd_ < 0) return false;  // only the holder of the lock may own the socket
    sockaddr_un addr{};
    if (!FillAddress(socketPath_, addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket left by a copy that crashed: we hold the lock, so nobody else is using it.
    ::unlink(socketPath_.c_str());
    // The folder is private already and every peer's user is checked; the mode only keeps
    // other users from even connecting. (No umask change: it is process-wide.)
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::chmod(socketPath_.c_str(), 0600) == 0;
    if (!bound || ::listen(fd, SOMAXCONN) != 0 || ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    target_ = target;
    {
        std::lock_guard lock(Requests().mutex);
        Requests().wake = stopPipe_[1];
    }
    listener_ = std::thread([this] { Listen(); });
    return true;
}

void SingleInstance::StopListening() {
    if (!listener_.joinable()) return;
    {
        std::lock_guard lock(Requests().mutex);
        stopping_ = true;
    }
    Wake(stopPipe_[1]);
    listener_.join();
    {
        std::lock_guard lock(Requests().mutex);
        stopping_ = false;
        Requests().wake = -1;
        Requests().activations.clear();
    }
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    listenFd_ = stopPipe_[0] = stopPipe_[1] = -1;
    ::unlink(socketPath_.c_str());
}

void SingleInstance::FrameRead(Client& client) {
    switch (client.frame.Result()) {
        case LocalFrameReader::Outcome::kNeedMore:
            return;
        case LocalFrameReader::Outcome::kShowRunningCopy:
            PostMessage(target_, kMsgShowRunningCopy, 0, 0);
            client.Send({kAck});
            return;
        case LocalFrameReader::Outcome::kOtherVersion:
            client.SendReply({kLocalUnsupported, {}});
            return;
        case LocalFrameReader::Outcome::kRejected:
            client.out.clear();
            client.phase = Client::Phase::kWriting;
            return;
        case LocalFrameReader::Outcome::kRequest:
            break;
    }
    Registry& r = Requests();
    if (client.frame.Request().kind == kLocalShowRunningCopy) {
        // Answered here, as the bare frame is: a later copy must not wait for a window that
        // may be busy, nor hold up its own start.
        Activation activation;
        if (!Activation::Decode(client.frame.Request().payload, activation)) {
            client.SendReply({kLocalNotServed, {}});
            return;
        }
        WParam ticket = 0;
        {
            std::lock_guard lock(r.mutex);
            ticket = ++r.lastTicket;
            r.activations[ticket] = std::move(activation);
        }
        const bool posted = PostMessage(target_, kMsgShowRunningCopy, ticket, 0);
        if (!posted) {
            std::lock_guard lock(r.mutex);
            r.activations.erase(ticket);
        }
        client.SendReply({posted ? kLocalOk : kLocalNotServed, {}});
        return;
    }
    client.pending = std::make_shared<Pending>();
    client.pending->request = client.frame.TakeRequest();
    {
        std::lock_guard lock(r.mutex);
        client.ticket = ++r.lastTicket;
        r.waiting[client.ticket] = client.pending;
    }
    client.phase = Client::Phase::kWaiting;
    client.takeBy = Steady::now() + kServeTimeout;
    if (!PostMessage(target_, kMsgLocalRequest, client.ticket, 0)) {
        std::lock_guard lock(r.mutex);
        r.waiting.erase(client.ticket);
        client.pending.reset();
        client.SendReply({kLocalNotServed, {}});
    }
}

void SingleInstance::CheckAnswer(Client& client, bool ending) {
    Registry& r = Requests();
    LocalReply reply;
    {
        std::lock_guard lock(r.mutex);
        if (client.pending->answered) {
            reply = std::move(client.pending->reply);
        } else if (r.waiting.count(client.ticket) != 0) {
            // Not taken yet: withdrawn, and the caller learns that nothing was done.
            if (!ending && Steady::now() < client.takeBy) return;
            r.waiting.erase(client.ticket);
            reply = {kLocalNotServed, {}};
        } else {
            client.taken = true;
            if (!ending) return;  // its answer follows
            r.taken.erase(client.ticket);
            reply = {kLocalUnfinished, {}};
        }
    }
    client.pending.reset();
    client.SendReply(std::move(reply));
}

void SingleInstance::Listen() {
    std::vector<Client> clients;
    std::vector<pollfd> polled;
    std::vector<std::uint8_t> buffer(kReadChunk);
    bool ending = false;
    while (!ending) {
        polled.clear();
        polled.push_back({listenFd_, POLLIN, 0});
        polled.push_back({stopPipe_[0], POLLIN, 0});
        auto next = Steady::time_point::max();
        for (const Client& c : clients) {
            const short events = c.phase == Client::Phase::kReading   ? POLLIN
                                 : c.phase == Client::Phase::kWriting ? POLLOUT
                                                                      : 0;
            // A client waiting for its answer is not watched: its hang-up would wake the poll
            // again and again. The answer's send finds it gone.
            const bool waiting = c.phase == Client::Phase::kWaiting;
            polled.push_back({waiting ? -1 : c.fd, events, 0});
            if (!waiting) next = std::min(next, c.deadline);
            if (waiting && !c.taken) next = std::min(next, c.takeBy);
        }
        int timeoutMs = -1;
        if (next != Steady::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Steady::now());
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, left.count()) + 1);
        }
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) return;

        if (polled[1].revents != 0) {
            while (::read(stopPipe_[0], buffer.data(), buffer.size()) > 0) {
            }
            std::lock_guard lock(Requests().mutex);
            ending = stopping_;
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short revents = polled[i + 2].revents;
            if (c.phase == Client::Phase::kReading && revents != 0) {
                const ssize_t n = ::recv(c.fd, buffer.data(),
                                         std::min(c.frame.Wanted(), buffer.size()), MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    c.out.clear();
                    c.phase = Client::Phase::kWriting;  // closed below
                } else if (n > 0) {
                    c.frame.Feed(std::span(buffer).first(static_cast<std::size_t>(n)));
                    FrameRead(c);
                }
            }
            if (c.phase == Client::Phase::kWaiting) CheckAnswer(c, ending);
        }
        // Answers go out as far as the socket takes them; a client that is done, gone, or past
        // its deadline is closed.
        const auto now = Steady::now();
        std::erase_if(clients, [&](Client& c) {
            if (c.phase == Client::Phase::kWaiting) return false;
            const bool keep = c.phase == Client::Phase::kReading
                                  ? now < c.deadline && !ending
                                  : c.Flush() && now < c.deadline && !ending;
            if (!keep) ::close(c.fd);
            return !keep;
        });

        if (ending || (polled[0].revents & POLLIN) == 0) continue;
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            // Only a program or tool run by the same user may bring this one to the front or
            // change its stores.
            if (!SameUser(fd)) {
                ::close(fd);
                continue;
            }
            // At the bound the oldest client that has not sent its frame yet makes room: idle
            // connections keep out no request. Requests that wait for the window are kept.
            if (clients.size() >= kMaxLocalClients) {
                const auto idle = std::find_if(clients.begin(), clients.end(), [](const Client& c) {
                    return c.phase == Client::Phase::kReading;
                });
                if (idle == clients.end()) {
                    ::close(fd);
                    continue;
                }
                ::close(idle->fd);
                clients.erase(idle);
            }
            Client c;
            c.fd = fd;
            c.deadline = Steady::now() + kClientDeadline;
            clients.push_back(std::move(c));
        }
    }
}

bool SingleInstance::TakeRequest(WParam ticket, LocalRequest& request) {
    Registry& r = Requests();
    std::lock_guard lock(r.mutex);
    const auto it = r.waiting.find(ticket);
    if (it == r.waiting.end()) return false;
    request = it->second->request;
    r.taken.insert(*it);
    r.waiting.erase(it);
    return true;
}

void SingleInstance::Answer(WParam ticket, LocalReply reply) {
    Registry& r = Requests();
    std::lock_guard lock(r.mutex);
    const auto it = r.taken.find(ticket);
    if (it == r.taken.end()) return;
    it->second->reply = std::move(reply);
    it->second->answered = true;
    r.taken.erase(it);
    Wake(r.wake);
}

bool SingleInstance::ServeRequest(WParam ticket, const RequestHandler& handler) {
    LocalRequest request;
    if (!TakeRequest(ticket, request)) return false;
    Answer(ticket, handler ? handler(request) : LocalReply{kLocalUnsupported, {}});
    return true;
}

SendResult SingleInstance::SendRequest(const LocalRequest& request, LocalReply& reply,
                                       int timeoutMs) {
    reply = {};
    if (request.payload.size() > kMaxRequestPayload) return SendResult::kNoProgram;
    sockaddr_un addr{};
    if (!FillAddress(socketPath_, addr)) return SendResult::kNoProgram;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::kNoProgram;
    // A socket that another user put there is no program of ours.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !SameUser(fd)) {
        ::close(fd);
        return SendResult::kNoProgram;
    }
    std::uint32_t length = 0;
    const auto frame = EncodeLocalFrame(false, request.kind, request.payload);
    std::array<std::uint8_t, kLocalFrameHeadSize> head{};
    bool ok = WriteAll(fd, frame.data(), frame.size()) &&
              ReadAll(fd, head.data(), head.size(), timeoutMs) &&
              ReadLocalReplyHead(head, reply.status, length);
    if (ok) {
        reply.payload.resize(length);
        ok = ReadAll(fd, reply.payload.data(), reply.payload.size(), timeoutMs);
    }
    ::close(fd);
    return ok ? SendResult::kAnswered : SendResult::kNoAnswer;
}

Activation Activation::FromEnvironment() {
    Activation a;
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) a.token = token;
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) a.startupId = id;
    // Too long to be a desktop's: handed on as none, rather than refused with the raise.
    if (a.token.size() > kMaxActivationText) a.token.clear();
    if (a.startupId.size() > kMaxActivationText) a.startupId.clear();
    return a;
}

std::vector<std::uint8_t> Activation::Encode() const {
    std::vector<std::uint8_t> out;
    for (const std::string* text : {&token, &startupId}) {
        const std::size_t at = out.size();
        out.resize(at + 4);
        PutLe32(out, at, static_cast<std::uint32_t>(text->size()));
        out.insert(out.end(), text->begin(), text->end());
    }
    return out;
}

bool Activation::Decode(std::span<const std::uint8_t> payload, Activation& out) {
    Activation a;
    std::size_t at = 0;
    for (std::string* text : {&a.token, &a.startupId}) {
        if (payload.size() - at < 4) return false;
        const std::uint32_t length = GetLe32(payload, at);
        at += 4;
        if (length > kMaxActivationText || payload.size() - at < length) return false;
        text->assign(payload.begin() + static_cast<std::ptrdiff_t>(at),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    if (at != payload.size()) return false;
    out = std::move(a);
    return true;
}

bool SingleInstance::TakeActivation(WParam ticket, Activation& activation) {
    Registry& r = Requests();
    std::lock_guard lock(r.mutex);
    const auto it = r.activations.find(ticket);
    if (it == r.activations.end()) return false;
    activation = std::move(it->second);
    r.activations.erase(it);
    return true;
}

bool SingleInstance::SignalFirstCopy(const Activation& activation, int timeoutMs) {
    LocalReply reply;
    const SendResult sent =
        SendRequest({kLocalShowRunningCopy, activation.Encode()}, reply, timeoutMs);
    if (sent == SendResult::kNoProgram) return false;
    if (sent == SendResult::kAnswered && reply.status == kLocalOk) return true;
    // A first copy of an earlier version answers the request as unknown, or closes it
    // unanswered: it takes the bare frame, without the activation.
    if (sent == SendResult::kAnswered && reply.status != kLocalUnsupported) return false;
    sockaddr_un addr{};
    if (!FillAddress(socketPath_, addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    std::array<std::uint8_t, kFrameSize> frame{};
    PutLe32(frame, kFrameMessage, kMsgShowRunningCopy);
    PutLe32(frame, kFrameWParam, 0);
    PutLe32(frame, kFrameLParam, 0);
    std::uint8_t ack = 0;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    WriteAll(fd, frame.data(), frame.size()) && ReadAll(fd, &ack, 1, timeoutMs) &&
                    ack == kAck;
    ::close(fd);
    return ok;
}

}  // namespace os
