// SPDX-License-Identifier: MIT
// The OpenRGB server end to end: a real SDK client written by others (openrgb-sdk, run by
// node) against the main window, its worker and the emulated mouse. The client runs in real
// time, so the window's clock follows the wall clock here.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "device/settings_reports.h"
#include "os/byte_order.h"
#include "os/loopback_server.h"
#include "tests/app/app_fixture.h"
#include "ui/check_box_ui.h"

namespace {

using Steady = std::chrono::steady_clock;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Whether something accepts a connection on 127.0.0.1:`port`.
bool Listening(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A port nobody listens on now.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class OpenRgbEndToEnd : public app_test::AppFixture {
  protected:
    app::CMainWnd& StartServing(bool on = true) {
        emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
        WriteConfig(std::string("[SETTING]\nOpenRgbServer=") + (on ? "1" : "0") +
                    "\nOpenRgbPort=" + std::to_string(port_) + "\n");
        app::CMainWnd::Options o = Options();
        o.device.worker = true;
        // The mouse's fixed waits pass on a clock of their own: the window's follows the wall
        // clock, as the client's packets do.
        o.device.clock = &workerClock_;
        app::CMainWnd& wnd = Start(std::move(o));
        EXPECT_TRUE(WaitFor(
            [&] { return emu::EmulatedMouse::Instance().Writes().size() >= 3 && !Busy(); }));
        return wnd;
    }
    bool Busy() const { return Find("apply_ring")->IsVisible() || Find("query_ring")->IsVisible(); }
    // Runs the window's loop, its clock following the wall clock, until `done` or `limit`.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = Steady::now() + limit;
        auto last = Steady::now();
        while (Steady::now() < deadline) {
            loop_->RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = Steady::now();
            loop_->AdvanceMs(static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
            last = now;
        }
        return false;
    }
    // Runs the client's `scenario` against the server while the window's loop runs; what it
    // printed.
    std::string RunClient(const std::string& scenario) {
        const std::string command = std::string(VAROK_NODE) + " " + VAROK_OPENRGB_CLIENT + " " +
                                    std::to_string(window_->OpenRgbPort()) + " " + scenario +
                                    " 2>&1";
        std::string output;
        std::atomic<bool> ended = false;
        std::thread client([&] {
            if (FILE* pipe = ::popen(command.c_str(), "r")) {
                char buffer[512];
                while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
                ::pclose(pipe);
            }
            ended = true;
        });
        EXPECT_TRUE(WaitFor([&] { return ended.load(); }, std::chrono::seconds(30)));
        client.join();
        // The client's leaving reaches the window, and the apply it asked for ends.
        WaitFor([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_TRUE(WaitFor([&] { return !Busy(); }));
        return output;
    }
    static std::vector<std::vector<std::uint8_t>> LightingReports() {
        std::vector<std::vector<std::uint8_t>> reports;
        for (const emu::HostWrite& w : emu::EmulatedMouse::Instance().Writes())
            if (!w.failed && w.bytes.size() > 1 && w.bytes[0] == device::kCmdLighting)
                reports.push_back(w.bytes);
        return reports;
    }
    model::ProfileSettings Current() {
        model::ProfileSettings copy;
        device::DeviceState& state = window_->Hub().State();
        std::lock_guard lock(state.mutex);
        if (state.current != nullptr) copy = *state.current;
        return copy;
    }

    std::uint16_t port_ = FreePort();
    os::VirtualClock workerClock_;
};

TEST_F(OpenRgbEndToEnd, TheClientSeesTheMouseWithItsZonesAndModes) {
    StartServing();
    ASSERT_NE(window_->OpenRgbPort(), 0);
    const std::string seen = RunClient("look");
    EXPECT_NE(seen.find("\"protocol\":5"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"count\":1"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"type\":6"), std::string::npos) << seen;
    EXPECT_NE(seen.find(std::string("\"name\":\"") + os::kProductString + "\""), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("\"zones\":[\"Logo:1\",\"DPI stages:8\"]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"modes\":[\"off\",\"static\",\"breathing\""), std::string::npos) << seen;
}

TEST_F(OpenRgbEndToEnd, ARedLogoIsWrittenAsRedChosenOnThePageAndThePageShowsIt) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartServing();
    mouse.ClearWrites();
    const std::string seen = RunClient("red");
    EXPECT_NE(seen.find("\"logo\":{\"red\":255,\"green\":0,\"blue\":0}"), std::string::npos)
        << seen;
    model::ProfileSettings page = Current();
    EXPECT_EQ(model::RgbOf(page.lightColor), 0xFF0000u);
    // What an apply of the page sends for this profile, as the lighting report is built for it.
    const auto reports = LightingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), device::BuildLightingReport(page));
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{255, 0, 0}));
    EXPECT_EQ(Find("rv_5_btn_light_color")->GetBkColor(), 0xFFFF0000u);
}

TEST_F(OpenRgbEndToEnd, AModeChangeWritesTheEffect) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartServing();
    const std::string seen = RunClient("mode");
    EXPECT_NE(seen.find("\"activeMode\":2"), std::string::npos) << seen;
    EXPECT_EQ(mouse.State().lightMode, 2);
}

// The mouse's DPI button moved it to another stage before a client set the stage colours: the
// DPI report those colours go in keeps the stage the mouse is on.
TEST_F(OpenRgbEndToEnd, StageColoursSendTheStageTheMouseIsOn) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartServing();
    mouse.PressDpiButton();
    const int stage = mouse.State().currentStage;
    ASSERT_TRUE(WaitFor([&] { return Current().dpiStage == stage; }));
    mouse.ClearWrites();
    RunClient("stages");
    EXPECT_EQ(mouse.State().stageColour[7], (emu::Rgb{70, 100, 200}));
    EXPECT_EQ(mouse.State().currentStage, stage);
    EXPECT_EQ(Current().dpiStage, stage);
}

TEST_F(OpenRgbEndToEnd, AHundredUpdatesInASecondAreAtMostThreeWritesAndTheLastWins) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    StartServing();
    mouse.ClearWrites();
    const std::string seen = RunClient("burst");
    EXPECT_NE(seen.find("\"logo\":{\"red\":0,\"green\":0,\"blue\":255}"), std::string::npos)
        << seen;
    // One write at the first update, then at most one per 500 ms: three for a burst of one
    // second, and one more for each 500 ms that a loaded machine adds to it.
    const std::size_t at = seen.find("\"burstMs\":");
    ASSERT_NE(at, std::string::npos) << seen;
    const long burstMs = std::strtol(seen.c_str() + at + 10, nullptr, 10);
    const std::size_t most = 1 + static_cast<std::size_t>((std::max(burstMs, 1000L) + 499) / 500);
    const auto reports = LightingReports();
    EXPECT_GE(reports.size(), 1u);
    EXPECT_LE(reports.size(), most) << "the burst took " << burstMs << " ms";
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{0, 0, 255}));
}

TEST_F(OpenRgbEndToEnd, SwitchedOffNothingListensAndTheBoxSwitchesItOnAndOff) {
    StartServing(false);
    EXPECT_EQ(window_->OpenRgbPort(), 0);
    EXPECT_FALSE(Listening(port_));
    auto* box = Find<ui::CCheckBoxUI>("check_openrgb");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetCheck());
    ASSERT_TRUE(box->Activate());
    loop_->RunUntilIdle();
    EXPECT_EQ(window_->OpenRgbPort(), port_);
    EXPECT_TRUE(Listening(port_));
    EXPECT_NE(ReadConfig().find("OpenRgbServer=1"), std::string::npos);
    ASSERT_TRUE(box->Activate());
    loop_->RunUntilIdle();
    EXPECT_FALSE(Listening(port_));
}

TEST_F(OpenRgbEndToEnd, APortTakenIsSaidOnThePageAndInTheTrace) {
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port_);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    StartServing();
    EXPECT_EQ(window_->OpenRgbPort(), 0);
    EXPECT_TRUE(Find("openrgb_port_taken")->IsVisible());
    EXPECT_EQ(CountTraces("is taken"), 1);
    ::close(holder);
}

// A client of our own over a bare socket, its answers awaited at most a few seconds.
class RawClient {
  public:
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        timeval wait{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address = Loopback(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::vector<std::uint8_t>& bytes) const {
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // What arrives next: at most `n` bytes; empty when the server closed the connection.
    std::vector<std::uint8_t> Receive(std::size_t n) const {
        std::vector<std::uint8_t> bytes(n);
        const ssize_t got = ::recv(fd_, bytes.data(), n, 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

  private:
    int fd_;
    bool connected_ = false;
};

std::vector<std::uint8_t> Packet(std::uint32_t controller, std::uint32_t id,
                                 const std::vector<std::uint8_t>& data,
                                 const char* magic = "ORGB") {
    std::vector<std::uint8_t> b(16 + data.size());
    for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(magic[i]);
    os::PutLe32(b, 4, controller);
    os::PutLe32(b, 8, id);
    os::PutLe32(b, 12, static_cast<std::uint32_t>(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) b[16 + i] = data[i];
    return b;
}

TEST_F(OpenRgbEndToEnd, BadInputClosesThatClientWithOneTraceAndTheOthersGoOn) {
    StartServing();
    std::mutex mutex;
    int closes = 0;
    os::SetTraceSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        closes += line.find("closed a client") != std::string::npos;
    });
    const RawClient other(window_->OpenRgbPort());
    ASSERT_TRUE(other.Connected());
    std::vector<std::uint8_t> oversized = Packet(0, 1050, {});
    os::PutLe32(oversized, 12, 1u << 20);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"another magic", Packet(0, 0, {}, "ORGC")},
        {"oversized", oversized},
        {"undefined id", Packet(0, 2, {})},
        {"controller 1", Packet(1, 1, {5, 0, 0, 0})},
        {"LED 9", Packet(0, 1052, {9, 0, 0, 0, 0, 0, 0, 0})},
        {"colours cut short", Packet(0, 1050, {10, 0, 0, 0, 2, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(mutex);
            closes = 0;
        }
        const RawClient bad(window_->OpenRgbPort());
        ASSERT_TRUE(bad.Connected());
        bad.Send(c.bytes);
        EXPECT_TRUE(bad.Receive(64).empty());
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(closes, 1);
        }
        other.Send(Packet(0, 0, {}));
        const std::vector<std::uint8_t> count = other.Receive(20);
        ASSERT_EQ(count.size(), 20u);
        EXPECT_EQ(os::GetLe32(count, 16), 1u);
    }
    os::SetTraceSink(nullptr);
}

TEST_F(OpenRgbEndToEnd, ClientsBeyondTheBoundAreClosed) {
    StartServing();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (std::size_t i = 0; i < os::kMaxLoopbackClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(window_->OpenRgbPort()));
        clients.back()->Send(Packet(0, 0, {}));
        EXPECT_EQ(clients.back()->Receive(20).size(), 20u) << i;
    }
    const RawClient beyond(window_->OpenRgbPort());
    beyond.Send(Packet(0, 0, {}));
    EXPECT_TRUE(beyond.Receive(20).empty());
    clients.pop_back();
    // The place freed is taken again once the server saw the client go.
    EXPECT_TRUE(WaitFor([&] {
        const RawClient again(window_->OpenRgbPort());
        again.Send(Packet(0, 0, {}));
        return again.Receive(20).size() == 20u;
    }));
}

}  // namespace
