// SPDX-License-Identifier: MIT
#include "panel/control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

namespace panel {

namespace {

// Talks to the emulated mouse in text lines over a Unix stream socket: a command goes out, one
// answer line comes back, and "reports" adds a counted set of rows. Connect has to succeed first;
// Ask then sends and reads through ReadLine, and after Watch, ReadEvents collects the lines that
// have arrived without waiting. Both readers share input_, which holds received bytes not yet
// handed out as lines. An I/O failure in either closes the connection, and the caller has to
// connect again. ParseState and ParseReport work on the text alone.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(by, from);
        out.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// True only if the whole text is a number that fits: "12" passes, while "", "+12" and "12x" fail.
// After "12x" `out` already holds 12, so callers must go by the result.
bool ToInt(std::string_view text, int& out) {
    const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && at == text.data() + text.size();
}

}  // namespace

ControlClient::~ControlClient() {
    Close();
}

// Can be called repeatedly, as -1 marks a closed client. Buffered bytes are dropped so that they
// are not read as answers on the next connection.
void ControlClient::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    input_.clear();
}

bool ControlClient::Connect(const std::string& path) {
    // An open connection is kept without a look at `path`; to change sockets, call Close first.
    if (fd_ >= 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte is kept for the NUL that the copy below includes: with Linux's 108-byte field, 107
    // characters pass and 108 do not.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error_ = "no usable socket path";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Read before close, which may change errno.
        error_ = std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // Stored only once connected, so fd_ >= 0 means a usable connection to the other methods.
    fd_ = fd;
    error_.clear();
    return true;
}

bool ControlClient::ReadLine(std::string& line, int timeoutMs) {
    // The deadline is fixed once, so an answer that comes in pieces or an interrupted wait does
    // not extend it. The buffer is searched before the clock is read, so a line already received
    // is returned even with a timeout of 0.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (const std::size_t end = input_.find('\n'); end != std::string::npos) {
            line = input_.substr(0, end);
            input_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd_, POLLIN, 0};
        // poll takes a negative timeout as endless, so an expired deadline skips the call and
        // counts as no answer.
        const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            error_ = "the emulated mouse did not answer";
            return false;
        }
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // 0 means that the other side closed the connection.
        if (n <= 0) {
            error_ = "the emulated mouse went away";
            return false;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
    }
}

// Returns the first answer line without its newline, whatever it says; nullopt means no
// connection, a failed transfer or a timeout.
std::optional<std::string> ControlClient::Ask(std::string_view command,
                                              std::vector<std::string>* rows, int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    const std::string text = std::string(command) + '\n';
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error here instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "the emulated mouse went away";
            Close();
            return std::nullopt;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string first;
    if (!ReadLine(first, timeoutMs)) {
        // After a timeout the answer could still arrive and be taken for the next command's, so
        // the connection is given up.
        Close();
        return std::nullopt;
    }
    // Only "reports" announces rows after its first line: "ok K".
    int count = 0;
    if (command.starts_with("reports") && first.starts_with("ok ") &&
        ToInt(std::string_view(first).substr(3), count)) {
        // "ok 3" reads three more lines, even when `rows` is null, since they would otherwise be
        // left in front of the next answer. On a failure midway `rows` keeps those already added.
        for (int i = 0; i < count; ++i) {
            std::string row;
            if (!ReadLine(row, timeoutMs)) {
                Close();
                return std::nullopt;
            }
            if (rows != nullptr) rows->push_back(std::move(row));
        }
    }
    return first;
}

bool ControlClient::Watch() {
    const std::optional<std::string> answer = Ask("watch");
    return answer && *answer == "ok";
}

bool ControlClient::ReadEvents(std::vector<std::string>& lines) {
    if (fd_ < 0) return false;
    while (true) {
        char buffer[4096];
        // MSG_DONTWAIT returns at once; EAGAIN then means that everything received so far has been
        // taken.
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            Close();
            return false;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
    }
    // Only finished lines are handed out: "a\nb\nc" adds "a" and "b" and leaves "c" until its
    // newline arrives.
    for (std::size_t end; (end = input_.find('\n')) != std::string::npos;) {
        lines.push_back(input_.substr(0, end));
        input_.erase(0, end + 1);
    }
    return true;
}

// Fields may come in any order, and unknown keys or words without '=' are skipped. "battery" and
// "stage" must be present and readable; the others keep their defaults when absent.
std::optional<MouseState> ControlClient::ParseState(std::string_view line) {
    if (!line.starts_with("ok ")) return std::nullopt;
    MouseState s;
    bool battery = false, stage = false;
    for (std::string_view field : Split(line.substr(3), ' ')) {
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "plugged") {
            for (std::string_view route : Split(value, ','))
                for (std::size_t i = 0; i < kRoutes.size(); ++i)
                    if (route == kRoutes[i]) s.plugged[i] = true;
        } else if (key == "battery") {
            battery = ToInt(value, s.battery);
        } else if (key == "charging") {
            s.charging = value == "1";
        } else if (key == "stage") {
            stage = ToInt(value, s.stage);
        } else if (key == "dpi") {
            for (std::string_view d : Split(value, ',')) {
                int v = 0;
                // Split gives one empty piece for an empty value, which ToInt refuses, so "dpi="
                // adds no stage.
                if (ToInt(d, v)) s.stageDpi.push_back(v);
            }
        }
    }
    if (!battery || !stage) return std::nullopt;
    return s;
}

std::optional<ReportRow> ControlClient::ParseReport(std::string_view line) {
    // The 7 characters are "report" and its tab; a line without them is read the same way.
    if (line.starts_with("report\t")) line.remove_prefix(7);
    const std::vector<std::string_view> f = Split(line, '\t');
    if (f.size() != 4) return std::nullopt;
    ReportRow r;
    const auto [at, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), r.sequence);
    // The number must fill its whole field, so "7x" is refused.
    if (ec != std::errc() || at != f[0].data() + f[0].size()) return std::nullopt;
    r.route = f[1];
    r.meaning = f[2];
    r.hex = f[3];
    return r;
}

}  // namespace panel
