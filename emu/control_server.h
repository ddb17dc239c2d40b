// SPDX-License-Identifier: MIT
// The emulated mouse's control channel for other processes (the demo's panel, the fault
// script): a Unix socket on which a client of the same user acts as the mouse and its user,
// one command a line, while the emulator is preloaded into the program under demo.
//
// The line protocol (ASCII, '\n' ends a line; a route is "cable", "receiver", "receiver4k" or
// "bluetooth", as VAROK_EMU_PLUG names them, or its number 0-3):
//   plug ROUTE | unplug ROUTE          attach or detach the route
//   unplug ROUTE after N               detach it right after the N-th report it receives from
//                                      now on has been taken (N 1-1000; 0 disarms)
//   dpi                                press the DPI button; answers "ok stage S" (1-8)
//   battery LEVEL CHARGING             LEVEL 1-100, CHARGING 0 or 1
//   state                              "ok plugged=R,R battery=L charging=C stage=S mask=HH
//                                      dpi=D,D,D,D,D,D,D,D reports=SEQ" (plugged= may be empty)
//   reports [N]                        "ok K", then the last K <= N (default 10, at most 64)
//                                      reports, oldest first, each "SEQ\tROUTE\tMEANING\tHEX"
//   watch                              "ok"; from then on this connection only receives events:
//                                      "report\tSEQ\tROUTE\tMEANING\tHEX" for each report and
//                                      "plugged\tR,R" whenever what is plugged changes
// Every other answer is one line, "ok ..." or "error WHY". A line longer than 256 bytes, or a
// peer of another user, ends the connection.
//
// Threads: one thread of its own, which blocks in poll() without a timeout: an idle channel
// never wakes the process. The emulated mouse calls in from any thread only to wake it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

class EmulatedMouse;

class ControlServer {
  public:
    // Listens on `path` (made owner-only) and serves `mouse`, which outlives the server.
    // nullptr, with a line on standard error, when the socket cannot be made or another
    // process already serves it. A stale socket file left by an ended process is replaced.
    static std::unique_ptr<ControlServer> Start(EmulatedMouse& mouse, const std::string& path);
    // Stops the thread, closes the connections and removes the socket file.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // The answer to one command line (without its newline), as lines without newlines. "watch"
    // is the server's own and is answered here as an error.
    static std::vector<std::string> Answer(EmulatedMouse& mouse, std::string_view line);

  private:
    struct Impl;
    explicit ControlServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace emu
