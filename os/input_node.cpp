// SPDX-License-Identifier: MIT
#include "os/input_node.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "os/trace.h"

namespace os {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) Trace("wake event: no descriptor (%d)\n", errno);
}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) close(fd_);
}

void WakeEvent::Raise() {
    const std::uint64_t one = 1;
    if (fd_ >= 0 && write(fd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one))
        Trace("wake event: raise failed (%d)\n", errno);
}

void WakeEvent::Clear() {
    // Reading an eventfd sets its count back to zero; an empty one says EAGAIN.
    std::uint64_t count = 0;
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0 && errno != EAGAIN)
        Trace("wake event: clear failed (%d)\n", errno);
}

InputNode::~InputNode() {
    Close();
}

bool InputNode::Open(const std::string& path) {
    Close();
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
}

void InputNode::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

InputNode::Read InputNode::ReadReport(std::span<std::uint8_t> into, std::size_t& length) {
    length = 0;
    if (fd_ < 0) return Read::kNothing;
    for (;;) {
        const ssize_t n = read(fd_, into.data(), into.size());
        if (n > 0) {
            length = static_cast<std::size_t>(n);
            return Read::kReport;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::kNothing;
        // A removed hidraw node fails its reads (EIO) once what it held has been read.
        return Read::kGone;
    }
}

InputNode::Wait InputNode::WaitReadable(const WakeEvent& wake) const {
    pollfd fds[2] = {{wake.fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    for (;;) {
        // A negative descriptor is left out by poll, so a closed node waits for the wake alone.
        if (poll(fds, 2, -1) >= 0) break;
        if (errno == EINTR) continue;
        Trace("input node: poll failed (%d)\n", errno);
        return Wait::kWoken;
    }
    if (fds[0].revents != 0) return Wait::kWoken;
    // A node that hangs up or fails is gone, even when a read would still say "try again";
    // left open it would wake its reader on every pass.
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Wait::kGone;
    return Wait::kReadable;
}

}  // namespace os
