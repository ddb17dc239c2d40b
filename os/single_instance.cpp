// SPDX-License-Identifier: MIT
#include "os/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "os/byte_order.h"
#include "os/trace.h"

namespace os {

namespace {

// What travels on the socket: the message and its two parameters, 32-bit little-endian
// each; the first copy answers with one byte once it has posted the message.
constexpr std::size_t kFrameSize = 12;
constexpr std::size_t kFrameMessage = 0;
constexpr std::size_t kFrameWParam = 4;
constexpr std::size_t kFrameLParam = 8;
static_assert(kFrameLParam + 4 == kFrameSize);
constexpr std::uint8_t kAck = 1;
// A later copy that connects and then stalls must not hold up the listener for long.
constexpr int kClientReadTimeoutMs = 1000;

// Request and answer frames (see the header).
constexpr std::uint32_t Magic(const char (&tag)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[3])) << 24;
}
constexpr std::uint32_t kRequestMagic = Magic("VRKQ");
constexpr std::uint32_t kReplyMagic = Magic("VRKA");
static_assert(kRequestMagic != kMsgShowRunningCopy);
constexpr std::size_t kHeadMagic = 0;
constexpr std::size_t kHeadVersion = 4;
constexpr std::size_t kHeadKindOrStatus = 6;
constexpr std::size_t kHeadLength = 8;
constexpr std::size_t kHeadReserved = 12;
constexpr std::size_t kHeadSize = 16;
static_assert(kHeadReserved + 4 == kHeadSize);
// How long a request may wait for the window's thread to take it (a modal dialog still
// dispatches, so this is only reached when the program hangs).
constexpr auto kServeTimeout = std::chrono::seconds(30);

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

std::vector<std::uint8_t> Frame(std::uint32_t magic, std::uint16_t kindOrStatus,
                                const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> frame(kHeadSize + payload.size());
    PutLe32(frame, kHeadMagic, magic);
    PutLe16(frame, kHeadVersion, kLocalRequestVersion);
    PutLe16(frame, kHeadKindOrStatus, kindOrStatus);
    PutLe32(frame, kHeadLength, static_cast<std::uint32_t>(payload.size()));
    PutLe32(frame, kHeadReserved, 0);
    std::copy(payload.begin(), payload.end(), frame.begin() + kHeadSize);
    return frame;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid();
}

// Requests waiting for the window's thread, by ticket. One mutex and one condition for all:
// there is one listener per process and it serves one request at a time.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<WParam, std::shared_ptr<SingleInstance::Pending>> waiting;
    WParam lastTicket = 0;
};

Registry& Requests() {
    static Registry registry;
    return registry;
}

}  // namespace

struct SingleInstance::Pending {
    LocalRequest request;
    LocalReply reply;
    bool answered = false;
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket left by a copy that crashed: we hold the lock, so nobody else is using it.
    ::unlink(socketPath_.c_str());
    // The folder is private already and every peer's user is checked; the mode only keeps
    // other users from even connecting. (No umask change: it is process-wide.)
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::chmod(socketPath_.c_str(), 0600) == 0;
    if (!bound || ::listen(fd, 4) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    target_ = target;
    listener_ = std::thread([this] { Listen(); });
    return true;
}

void SingleInstance::StopListening() {
    if (!listener_.joinable()) return;
    {
        std::lock_guard lock(Requests().mutex);
        stopping_ = true;
    }
    Requests().changed.notify_all();
    const std::uint8_t stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    listener_.join();
    {
        std::lock_guard lock(Requests().mutex);
        stopping_ = false;
    }
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    listenFd_ = stopPipe_[0] = stopPipe_[1] = -1;
    ::unlink(socketPath_.c_str());
}

void SingleInstance::Listen() {
    for (;;) {
        std::array<pollfd, 2> p{{{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
        if (::poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Only a program or tool run by the same user may bring this one to the front or
        // change its stores.
        if (SameUser(client)) ServeClient(client);
        ::close(client);
    }
}

void SingleInstance::ServeClient(int client) {
    // Both frames are at least as long as a later copy's, which is read whole either way, so
    // that closing on an unknown one resets nothing the peer still waits to read.
    static_assert(kFrameSize <= kHeadSize);
    std::array<std::uint8_t, kHeadSize> head{};
    if (!ReadAll(client, head.data(), kFrameSize, kClientReadTimeoutMs)) return;
    const std::uint32_t magic = GetLe32(head, kHeadMagic);
    if (magic == kMsgShowRunningCopy) {
        // The later copy's frame: the message and its two parameters (ignored).
        PostMessage(target_, kMsgShowRunningCopy, 0, 0);
        WriteAll(client, &kAck, 1);
        return;
    }
    if (magic != kRequestMagic ||
        !ReadAll(client, head.data() + kFrameSize, kHeadSize - kFrameSize, kClientReadTimeoutMs))
        return;
    const std::uint32_t length = GetLe32(head, kHeadLength);
    if (GetLe16(head, kHeadVersion) != kLocalRequestVersion) {
        // The payload of an unknown version is left unread: its limits may differ.
        const auto reply = Frame(kReplyMagic, kLocalUnsupported, {});
        WriteAll(client, reply.data(), reply.size());
        return;
    }
    if (length > kMaxRequestPayload) return;
    LocalRequest request;
    request.kind = GetLe16(head, kHeadKindOrStatus);
    request.payload.resize(length);
    if (!ReadAll(client, request.payload.data(), length, kClientReadTimeoutMs)) return;
    AnswerRequest(client, request);
}

void SingleInstance::AnswerRequest(int client, const LocalRequest& request) {
    Registry& r = Requests();
    auto pending = std::make_shared<Pending>();
    pending->request = request;
    WParam ticket = 0;
    {
        std::lock_guard lock(r.mutex);
        ticket = ++r.lastTicket;
        r.waiting[ticket] = pending;
    }
    LocalReply reply;
    reply.status = kLocalNotServed;
    if (!PostMessage(target_, kMsgLocalRequest, ticket, 0)) {
        std::lock_guard lock(r.mutex);
        r.waiting.erase(ticket);
    } else {
        std::unique_lock lock(r.mutex);
        r.changed.wait_for(lock, kServeTimeout, [&] { return pending->answered || stopping_; });
        while (!pending->answered) {
            // Not taken yet: withdrawn, and the caller learns that nothing was done.
            if (r.waiting.erase(ticket) != 0) break;
            // Taken: the handler is running on the window's thread; its answer follows.
            r.changed.wait(lock, [&] { return pending->answered; });
        }
        if (pending->answered) reply = std::move(pending->reply);
    }
    if (reply.payload.size() > kMaxReplyPayload) {
        Trace("SingleInstance: reply of %zu bytes not sent\n", reply.payload.size());
        reply = LocalReply{kLocalNotServed, {}};
    }
    const auto frame = Frame(kReplyMagic, reply.status, reply.payload);
    WriteAll(client, frame.data(), frame.size());
}

bool SingleInstance::ServeRequest(WParam ticket, const RequestHandler& handler) {
    Registry& r = Requests();
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(r.mutex);
        const auto it = r.waiting.find(ticket);
        if (it == r.waiting.end()) return false;
        pending = it->second;
        r.waiting.erase(it);
    }
    LocalReply reply = handler ? handler(pending->request) : LocalReply{kLocalUnsupported, {}};
    {
        std::lock_guard lock(r.mutex);
        pending->reply = std::move(reply);
        pending->answered = true;
    }
    r.changed.notify_all();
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
    const auto frame = Frame(kRequestMagic, request.kind, request.payload);
    std::array<std::uint8_t, kHeadSize> head{};
    bool ok = WriteAll(fd, frame.data(), frame.size()) &&
              ReadAll(fd, head.data(), head.size(), timeoutMs) &&
              GetLe32(head, kHeadMagic) == kReplyMagic &&
              GetLe16(head, kHeadVersion) == kLocalRequestVersion &&
              GetLe32(head, kHeadLength) <= kMaxReplyPayload;
    if (ok) {
        reply.status = GetLe16(head, kHeadKindOrStatus);
        reply.payload.resize(GetLe32(head, kHeadLength));
        ok = ReadAll(fd, reply.payload.data(), reply.payload.size(), timeoutMs);
    }
    ::close(fd);
    return ok ? SendResult::kAnswered : SendResult::kNoAnswer;
}

bool SingleInstance::SignalFirstCopy(int timeoutMs) {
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
