// SPDX-License-Identifier: MIT
// The panel's side of the emulated mouse's control channel (emu/control_server.h states the
// line protocol): asks one command at a time on a connection of its own, and reads the event
// lines of a watching connection. No Qt: the panel's window and its command line share it.
//
// Threads: one object per thread; nothing is shared.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The routes in the order of their numbers, spelled as the channel spells them.
inline constexpr std::array<const char*, 4> kRoutes = {"cable", "receiver", "receiver4k",
                                                       "bluetooth"};

// What "state" answers, read back.
struct MouseState {
    std::array<bool, kRoutes.size()> plugged{};
    int battery = 0;  // 1-100
    bool charging = false;
    int stage = 0;  // 1-8
    std::vector<int> stageDpi;
};

// One received report of a "reports" answer or a "report" event.
struct ReportRow {
    unsigned long long sequence = 0;
    std::string route;
    std::string meaning;
    std::string hex;
};

class ControlClient {
  public:
    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // Connects to the socket at `path`; false, with `Error()` saying why, when nothing serves
    // it. A connected client is left as it was.
    bool Connect(const std::string& path);
    bool Connected() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

    // Sends one command and waits up to `timeoutMs` for its whole answer: the first line, and
    // for "reports" the rows it announces. nullopt when the connection failed (it is closed
    // then); the first line otherwise, "ok ..." or "error ...", with the rows in `rows`.
    std::optional<std::string> Ask(std::string_view command,
                                   std::vector<std::string>* rows = nullptr, int timeoutMs = 3000);

    // Turns this connection into a watching one ("watch"); then `Fd()` becomes readable with
    // event lines, which `ReadEvents` takes without blocking. False on failure.
    bool Watch();
    int Fd() const { return fd_; }
    // The whole event lines that have arrived; false once the channel has closed (the program
    // under demo ended).
    bool ReadEvents(std::vector<std::string>& lines);

    static std::optional<MouseState> ParseState(std::string_view okLine);
    // "SEQ\tROUTE\tMEANING\tHEX", or "report\t" followed by that.
    static std::optional<ReportRow> ParseReport(std::string_view line);

  private:
    bool ReadLine(std::string& line, int timeoutMs);
    void Close();

    int fd_ = -1;
    std::string input_;
    std::string error_;
};

}  // namespace panel
