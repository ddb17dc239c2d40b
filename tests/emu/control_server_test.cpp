// SPDX-License-Identifier: MIT
// The emulated mouse's control channel as another process sees it: the panel's client on one
// end of the socket, the server on the other, the emulated hidapi behind it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "emu/control_server.h"
#include "emu/emulated_mouse.h"
#include "panel/control_client.h"
#include "tests/os/temp_folder.h"

namespace {

using emu::Transport;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Byte 1 is the report's length, nine bytes. Byte 4 is the complement of byte 3: 0x08 and 0xF7 add
// to 0xFF. The tests damage that pair to get a report refused.
const std::vector<std::uint8_t> kRate125 = {0x06, 0x09, 0x01, 0x08, 0xF7, 0x00, 0x00, 0x00, 0x00};

// Each test runs with a live server in front of the one mouse of the process, and with a client
// already connected to it. The mouse is shared by the tests, so it is reset before and after each
// of them.
class ControlServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        server = emu::ControlServer::Start(mouse, socket);
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(client.Connect(socket)) << client.Error();
    }
    void TearDown() override {
        // The server goes first, so that no command can reach the mouse while it is being reset. A
        // test that has already ended the server leaves an empty pointer here, on which reset()
        // does nothing.
        server.reset();
        mouse.Reset();
    }
    // A lost connection becomes a text that matches neither "ok" nor "error", so a test that
    // expects a refusal can't pass because the server went away.
    std::string Ask(const std::string& line, std::vector<std::string>* rows = nullptr) {
        return client.Ask(line, rows).value_or("no answer");
    }
    // The cable's configuration interface, opened as the driver library opens it.
    hid_device* OpenCable() {
        // Null when the cable isn't plugged, so callers assert on it before use. The caller also
        // closes the handle, since the fixture keeps no list of them.
        for (const emu::HidNode& n : mouse.PresentNodes())
            if (n.transport == Transport::kCable && n.interfaceNumber == 1)
                return mouse.OpenPath(n.path.c_str());
        return nullptr;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    testing_support::TempFolder folder;
    // Built from the folder, which must therefore stay declared above it.
    std::string socket = folder / "mouse.sock";
    std::unique_ptr<emu::ControlServer> server;
    panel::ControlClient client;
};

TEST_F(ControlServerTest, CommandsActAsTheMouseAndItsUser) {
    EXPECT_EQ(Ask("plug receiver"), "ok");
    EXPECT_EQ(Ask("plug 0"), "ok");  // routes by number as well
    EXPECT_TRUE(mouse.IsPlugged(Transport::kReceiver));
    EXPECT_TRUE(mouse.IsPlugged(Transport::kCable));
    EXPECT_EQ(Ask("unplug receiver"), "ok");
    EXPECT_FALSE(mouse.IsPlugged(Transport::kReceiver));

    EXPECT_EQ(Ask("dpi"), "ok stage 3");  // from the factory's stage 2
    // The second number is the charging flag, 0 or 1; a 2 is among the refused lines in the next
    // test.
    EXPECT_EQ(Ask("battery 37 1"), "ok");
    EXPECT_EQ(mouse.State().batteryLevel, 37);
    EXPECT_TRUE(mouse.State().charging);

    const auto state = panel::ControlClient::ParseState(Ask("state"));
    ASSERT_TRUE(state);
    // Indexed by route number, the same one that "plug 0" took: 0 is the cable, still plugged, and
    // 1 the receiver, unplugged above.
    EXPECT_TRUE(state->plugged[0]);
    EXPECT_FALSE(state->plugged[1]);
    EXPECT_EQ(state->battery, 37);
    EXPECT_TRUE(state->charging);
    EXPECT_EQ(state->stage, 3);
    // Eight places for six factory stages, so the last two are 0.
    EXPECT_EQ(state->stageDpi, (std::vector<int>{800, 1600, 2400, 3200, 6400, 22000, 0, 0}));
}

TEST_F(ControlServerTest, WrongCommandsAreRefusedAndChangeNothing) {
    const std::string refused[] = {"",
                                   "plug",
                                   "plug mouse",
                                   "plug 4",
                                   "battery 0 0",
                                   "battery 101 0",
                                   "battery 50 2",
                                   "battery 50",
                                   "unplug cable after -1",
                                   "unplug cable after x",
                                   "plug cable after 3",
                                   "reports 65",
                                   "dpi now"};
    // A copy, not a reference, or the comparisons below would hold the state against itself.
    const emu::FirmwareState before = mouse.State();
    for (const std::string& line : refused) EXPECT_THAT(Ask(line), StartsWith("error")) << line;
    EXPECT_EQ(mouse.State().batteryLevel, before.batteryLevel);
    EXPECT_EQ(mouse.State().currentStage, before.currentStage);
    // Nothing was plugged since the reset, so one node here would mean that a refused plug line
    // had acted after all.
    EXPECT_TRUE(mouse.PresentNodes().empty());
    EXPECT_EQ(Ask("state").substr(0, 2), "ok");  // the connection still serves
}

TEST_F(ControlServerTest, ReportsAreListedWithWhatTheFirmwareMadeOfThem) {
    mouse.Plug(Transport::kCable);
    hid_device* cable = OpenCable();
    ASSERT_NE(cable, nullptr);
    ASSERT_GT(mouse.SendFeatureReport(cable, kRate125.data(), kRate125.size()), 0);
    std::vector<std::uint8_t> damaged = kRate125;
    damaged[4] = 0x00;  // the complement no longer matches
    // The result isn't checked: what matters is that a report the firmware refuses still gets its
    // row.
    mouse.SendFeatureReport(cable, damaged.data(), damaged.size());

    std::vector<std::string> rows;
    // Five rows are asked for and two exist; the answer counts the rows that come.
    EXPECT_EQ(Ask("reports 5", &rows), "ok 2");
    ASSERT_EQ(rows.size(), 2u);
    const auto taken = panel::ControlClient::ParseReport(rows[0]);
    const auto refused = panel::ControlClient::ParseReport(rows[1]);
    ASSERT_TRUE(taken && refused);
    EXPECT_EQ(taken->route, "cable");
    EXPECT_EQ(taken->meaning, "report rate 125 Hz");
    EXPECT_EQ(taken->hex, "06 09 01 08 f7 00 00 00 00");
    EXPECT_THAT(refused->meaning, StartsWith("rejected"));
    // Refused reports take a sequence number too, so the two are neighbours.
    EXPECT_EQ(refused->sequence, taken->sequence + 1);
    mouse.Close(cable);
}

TEST_F(ControlServerTest, AWatcherHearsOfReportsAndPlugsAsTheyHappen) {
    // A second connection takes the events, while the fixture's client goes on sending commands
    // and reading their answers.
    panel::ControlClient watcher;
    ASSERT_TRUE(watcher.Connect(socket));
    ASSERT_TRUE(watcher.Watch());
    EXPECT_EQ(Ask("plug cable"), "ok");
    hid_device* cable = OpenCable();
    ASSERT_NE(cable, nullptr);
    mouse.SendFeatureReport(cable, kRate125.data(), kRate125.size());

    std::vector<std::string> events;
    // The two events may come in one read or in several, so the loop gathers them until both are
    // there. The 50 rounds bound it if reads keep bringing no whole event.
    for (int i = 0; i < 50 && events.size() < 2; ++i) {
        pollfd p{watcher.Fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1) << "no event came";
        ASSERT_TRUE(watcher.ReadEvents(events));
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "plugged\tcable");
    EXPECT_THAT(events[1], StartsWith("report\t"));
    EXPECT_THAT(events[1], HasSubstr("\tcable\treport rate 125 Hz\t06 09"));
    mouse.Close(cable);

    // The program under demo ends: the watcher learns it.
    server.reset();
    // The closed end makes the descriptor readable, so poll reports it just as it does for data;
    // only the failing read tells the two apart.
    pollfd p{watcher.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    std::vector<std::string> rest;
    EXPECT_FALSE(watcher.ReadEvents(rest));
}

TEST_F(ControlServerTest, AnArmedUnplugPullsTheRouteRightAfterTheNthReport) {
    mouse.Plug(Transport::kCable);
    hid_device* cable = OpenCable();
    ASSERT_NE(cable, nullptr);
    // The count starts when the command is taken: the first report leaves the cable in, the second
    // pulls it.
    EXPECT_EQ(Ask("unplug cable after 2"), "ok");
    EXPECT_GT(mouse.SendFeatureReport(cable, kRate125.data(), kRate125.size()), 0);
    EXPECT_TRUE(mouse.IsPlugged(Transport::kCable));
    // The second report is taken, and then the cable is gone.
    EXPECT_GT(mouse.SendFeatureReport(cable, kRate125.data(), kRate125.size()), 0);
    EXPECT_FALSE(mouse.IsPlugged(Transport::kCable));
    // The handle died with the route. This third report is not taken, so the accepted count stays
    // at 2.
    EXPECT_EQ(mouse.SendFeatureReport(cable, kRate125.data(), kRate125.size()), -1);
    EXPECT_EQ(mouse.AcceptedReports(), 2u);
    mouse.Close(cable);
}

TEST_F(ControlServerTest, TheSocketIsTheOwnersAlone) {
    struct stat st {};
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ControlServerTest, ASecondServerLeavesTheFirstAloneAndNoOtherFileIsReplaced) {
    // A live server answers on this path, so the second start gives null and must not take the
    // path from the first.
    EXPECT_EQ(emu::ControlServer::Start(mouse, socket), nullptr);
    EXPECT_EQ(Ask("state").substr(0, 2), "ok");

    const std::string file = folder / "notes.txt";
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the server is started on that path.
    std::ofstream(file) << "keep me";
    EXPECT_EQ(emu::ControlServer::Start(mouse, file), nullptr);
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST_F(ControlServerTest, AStaleSocketOfAnEndedProcessIsReplaced) {
    const std::string stale = folder / "stale.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
    // bind creates the socket file and close doesn't remove it, which leaves what a process that
    // died without cleaning up would leave.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // bound, never listened: nobody answers
    // Runs beside the fixture's server, on another path but with the same mouse.
    auto second = emu::ControlServer::Start(mouse, stale);
    ASSERT_NE(second, nullptr);
    panel::ControlClient other;
    ASSERT_TRUE(other.Connect(stale));
    EXPECT_EQ(other.Ask("dpi").value_or("").substr(0, 8), "ok stage");
}

TEST_F(ControlServerTest, AnOverlongLineEndsTheConnection) {
    // The server drops the connection instead of answering, so the client has no value. Only that
    // connection ends: a new one is served below.
    EXPECT_FALSE(client.Ask(std::string(300, 'x')).has_value());
    panel::ControlClient again;
    ASSERT_TRUE(again.Connect(socket));
    EXPECT_EQ(again.Ask("state").value_or("").substr(0, 2), "ok");
}

}  // namespace
