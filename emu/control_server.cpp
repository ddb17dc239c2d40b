// SPDX-License-Identifier: MIT
#include "emu/control_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "emu/emulated_mouse.h"

namespace emu {

namespace {

constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kMaxClients = 8;
constexpr int kMaxUnplugAfter = 1000;
constexpr std::size_t kDefaultReports = 10;

constexpr Transport kTransports[] = {Transport::kCable, Transport::kReceiver,
                                     Transport::kReceiver4k, Transport::kBluetooth};

std::optional<Transport> ParseRoute(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kTransports); ++i)
        if (word == RouteName(kTransports[i]) || (word.size() == 1 && word[0] == '0' + int(i)))
            return kTransports[i];
    return std::nullopt;
}

std::optional<int> ParseInt(std::string_view word, int low, int high) {
    int v = 0;
    const auto [at, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || at != word.data() + word.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string PluggedRoutes(const EmulatedMouse& mouse) {
    std::string out;
    for (Transport t : kTransports) {
        if (!mouse.IsPlugged(t)) continue;
        if (!out.empty()) out += ',';
        out += RouteName(t);
    }
    return out;
}

// "SEQ\tROUTE\tMEANING\tHEX"; a second receiver's route is marked.
std::string ReportLine(const ReceivedReport& r) {
    return std::to_string(r.sequence) + '\t' + RouteName(r.transport) + (r.unit != 0 ? "#2" : "") +
           '\t' + r.meaning + '\t' + Hex(r.bytes);
}

std::string StateLine(const EmulatedMouse& mouse) {
    const FirmwareState s = mouse.State();
    const std::vector<ReceivedReport> reports = mouse.ReportsSince(0);
    static const char kHex[] = "0123456789abcdef";
    std::string out =
        "ok plugged=" + PluggedRoutes(mouse) + " battery=" + std::to_string(s.batteryLevel) +
        " charging=" + (s.charging ? "1" : "0") + " stage=" + std::to_string(s.currentStage + 1) +
        " mask=" + kHex[s.stageMask >> 4] + kHex[s.stageMask & 0x0F] + " dpi=";
    for (std::size_t i = 0; i < s.stageDpi.size(); ++i)
        out += (i == 0 ? "" : ",") + std::to_string(s.stageDpi[i]);
    out += " reports=" + std::to_string(reports.empty() ? 0 : reports.back().sequence);
    return out;
}

// Sends all of `text` without waiting; false when the peer is gone or does not keep up.
bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

struct ControlServer::Impl {
    EmulatedMouse& mouse;
    std::string path;
    int listenFd = -1;
    int wakeFd = -1;
    int hotplug = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    struct Client {
        int fd;
        std::string input;
        bool watching = false;
    };
    std::vector<Client> clients;  // the thread's own
    std::uint64_t lastSequence = 0;
    // What was plugged after each attach or detach, with the last report before it, so that
    // watchers hear of both in the order they happened.
    std::mutex plugMutex;
    std::vector<std::pair<std::uint64_t, std::string>> plugEvents;
    std::string lastPlugged;  // as last announced

    // From the hotplug sink, on the thread that plugs, outside the emulator's lock.
    void Plugged() {
        {
            std::lock_guard lock(plugMutex);
            plugEvents.emplace_back(mouse.LastReportSequence(), PluggedRoutes(mouse));
        }
        Wake();
    }

    explicit Impl(EmulatedMouse& m) : mouse(m) {}

    void Wake() const {
        const std::uint64_t one = 1;
        const ssize_t n = write(wakeFd, &one, sizeof one);
        (void)n;  // a full counter already wakes the thread
    }

    void Run() {
        while (!stop.load()) {
            std::vector<pollfd> fds = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                std::fprintf(stderr, "emulated mouse: control channel: poll: %s\n",
                             std::strerror(errno));
                return;
            }
            std::vector<bool> drop(clients.size(), false);
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (fds[2 + i].revents != 0) drop[i] = !Serve(clients[i]);
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                const ssize_t n = read(wakeFd, &count, sizeof count);
                (void)n;
                if (stop.load()) break;
                Broadcast(drop);
            }
            for (std::size_t i = clients.size(); i-- > 0;) {
                if (!drop[i]) continue;
                close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (fds[0].revents & POLLIN) Accept();
        }
    }

    void Accept() {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // The socket file is owner-only already; the peer's own word settles it.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid() ||
            clients.size() >= kMaxClients) {
            close(fd);
            return;
        }
        clients.push_back({fd, {}, false});
    }

    // Reads what the client sent and answers each whole line; false: drop the client.
    bool Serve(Client& c) {
        char buffer[512];
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) return false;
        if (c.watching) return true;  // a watching client only listens
        c.input.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = c.input.find('\n')) != std::string::npos;) {
            const std::string line = c.input.substr(0, end);
            c.input.erase(0, end + 1);
            if (line.size() > kMaxLine) return false;
            if (Words(line) == std::vector<std::string_view>{"watch"}) {
                c.watching = true;
                c.input.clear();
                return SendAll(c.fd, "ok\n");
            }
            std::string text;
            for (const std::string& l : Answer(mouse, line)) text += l + '\n';
            if (!SendAll(c.fd, text)) return false;
        }
        return c.input.size() <= kMaxLine;
    }

    // What changed since the last wake, to every watching client.
    void Broadcast(std::vector<bool>& drop) {
        std::vector<std::pair<std::uint64_t, std::string>> plugs;
        {
            std::lock_guard lock(plugMutex);
            plugs.swap(plugEvents);
        }
        std::string events;
        std::size_t nextPlug = 0;
        auto announcePlugsUpTo = [&](std::uint64_t sequence) {
            for (; nextPlug < plugs.size() && plugs[nextPlug].first <= sequence; ++nextPlug) {
                if (plugs[nextPlug].second == lastPlugged) continue;
                lastPlugged = plugs[nextPlug].second;
                events += "plugged\t" + lastPlugged + '\n';
            }
        };
        for (const ReceivedReport& r : mouse.ReportsSince(lastSequence)) {
            announcePlugsUpTo(r.sequence - 1);
            events += "report\t" + ReportLine(r) + '\n';
            lastSequence = r.sequence;
        }
        announcePlugsUpTo(UINT64_MAX);
        if (events.empty()) return;
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (clients[i].watching && !drop[i]) drop[i] = !SendAll(clients[i].fd, events);
    }
};

ControlServer::ControlServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<ControlServer> ControlServer::Start(EmulatedMouse& mouse, const std::string& path) {
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "emulated mouse: no control channel at %s: %s\n", path.c_str(), what);
        return nullptr;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return fail("path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const auto* sa = reinterpret_cast<const sockaddr*>(&address);

    auto impl = std::make_unique<Impl>(mouse);
    impl->path = path;
    impl->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl->listenFd < 0) return fail(std::strerror(errno));
    auto closeAll = [&] {
        close(impl->listenFd);
        if (impl->wakeFd >= 0) close(impl->wakeFd);
    };

    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        // Only a socket nobody answers on is ours to replace; any other file stays.
        if (!S_ISSOCK(st.st_mode)) {
            closeAll();
            return fail("a file that is not a socket is in the way");
        }
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool answered = probe >= 0 && connect(probe, sa, sizeof address) == 0;
        if (probe >= 0) close(probe);
        if (answered) {
            closeAll();
            return fail("another process serves it");
        }
        unlink(path.c_str());
    }
    if (bind(impl->listenFd, sa, sizeof address) != 0) {
        const int e = errno;
        closeAll();
        return fail(std::strerror(e));
    }
    if (chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(impl->listenFd, 8) != 0) {
        const int e = errno;
        closeAll();
        unlink(path.c_str());
        return fail(std::strerror(e));
    }
    impl->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wakeFd < 0) {
        const int e = errno;
        closeAll();
        unlink(path.c_str());
        return fail(std::strerror(e));
    }

    const std::vector<ReceivedReport> seen = mouse.ReportsSince(0);
    impl->lastSequence = seen.empty() ? 0 : seen.back().sequence;
    impl->lastPlugged = PluggedRoutes(mouse);
    Impl* raw = impl.get();
    mouse.SetReportListener([raw] { raw->Wake(); });
    impl->hotplug = mouse.SubscribeHotplug([raw](const HotplugEvent&) { raw->Plugged(); });
    impl->thread = std::thread([raw] { raw->Run(); });
    // The emulated mouse lives as long as the process, so its server is never destroyed: the
    // socket file goes with an orderly exit instead. (A killed process leaves it; the next
    // start replaces it.)
    static std::string atExit;
    if (atExit.empty()) {
        atExit = path;
        std::atexit([] { unlink(atExit.c_str()); });
    }
    return std::unique_ptr<ControlServer>(new ControlServer(std::move(impl)));
}

ControlServer::~ControlServer() {
    impl_->mouse.SetReportListener({});
    impl_->mouse.UnsubscribeHotplug(impl_->hotplug);
    impl_->stop.store(true);
    impl_->Wake();
    if (impl_->thread.joinable()) impl_->thread.join();
    for (const Impl::Client& c : impl_->clients) close(c.fd);
    close(impl_->listenFd);
    close(impl_->wakeFd);
    unlink(impl_->path.c_str());
}

std::vector<std::string> ControlServer::Answer(EmulatedMouse& mouse, std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) return {"error empty line"};
    const std::string_view command = w[0];
    if ((command == "plug" || command == "unplug") && (w.size() == 2 || w.size() == 4)) {
        const auto route = ParseRoute(w[1]);
        if (!route) return {"error unknown route " + std::string(w[1])};
        if (w.size() == 2) {
            if (command == "plug") {
                mouse.Plug(*route);
            } else {
                mouse.Unplug(*route);
            }
            return {"ok"};
        }
        const auto count = w[2] == "after" ? ParseInt(w[3], 0, kMaxUnplugAfter) : std::nullopt;
        if (command != "unplug" || !count) return {"error usage: unplug ROUTE after 0-1000"};
        mouse.UnplugAfterReports(*route, *count);
        return {"ok"};
    }
    if (command == "dpi" && w.size() == 1) {
        mouse.PressDpiButton();
        return {"ok stage " + std::to_string(mouse.State().currentStage + 1)};
    }
    if (command == "battery" && w.size() == 3) {
        const auto level = ParseInt(w[1], 1, 100);
        const auto charging = ParseInt(w[2], 0, 1);
        if (!level || !charging) return {"error usage: battery 1-100 0|1"};
        mouse.SetBattery(*level, *charging != 0);
        return {"ok"};
    }
    if (command == "state" && w.size() == 1) return {StateLine(mouse)};
    if (command == "reports" && w.size() <= 2) {
        std::size_t wanted = kDefaultReports;
        if (w.size() == 2) {
            const auto n = ParseInt(w[1], 0, static_cast<int>(EmulatedMouse::kRecentReportLimit));
            if (!n) return {"error usage: reports [0-64]"};
            wanted = static_cast<std::size_t>(*n);
        }
        const std::vector<ReceivedReport> all = mouse.ReportsSince(0);
        const std::size_t from = all.size() > wanted ? all.size() - wanted : 0;
        std::vector<std::string> out = {"ok " + std::to_string(all.size() - from)};
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(ReportLine(all[i]));
        return out;
    }
    if (command == "watch") return {"error watch needs a connection of its own"};
    return {"error unknown command: plug, unplug, dpi, battery, state, reports, watch"};
}

}  // namespace emu
