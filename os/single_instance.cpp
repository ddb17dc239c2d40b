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
#include <cstdlib>
#include <cstring>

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

}  // namespace

std::string SingleInstance::DefaultFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return WithSlash(runtime);
    }
    // /tmp is shared: the folder must be ours alone, or another user could take the name
    // first or read what is sent.
    const std::string folder = "/tmp/varok-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        Trace("SingleInstance: %s is not a private folder\n", folder.c_str());
        return {};
    }
    return folder + "/";
}

SingleInstance::SingleInstance(std::string name, std::string folder) {
    if (folder.empty()) folder = DefaultFolder();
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
    const std::uint8_t stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    listener_.join();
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
        // Only a copy run by the same user may bring this one to the front.
        ucred peer{};
        socklen_t len = sizeof peer;
        std::array<std::uint8_t, kFrameSize> frame{};
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 &&
            peer.uid == ::getuid() &&
            ReadAll(client, frame.data(), frame.size(), kClientReadTimeoutMs) &&
            GetLe32(frame, kFrameMessage) == kMsgShowRunningCopy) {
            PostMessage(target_, kMsgShowRunningCopy, 0, 0);
            WriteAll(client, &kAck, 1);
        }
        ::close(client);
    }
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
