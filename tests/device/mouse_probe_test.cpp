// SPDX-License-Identifier: MIT
// The access check against the emulated mouse's hidapi: it opens the interfaces the program
// uses and no others, warns only when one of those is closed to the user, and the udev rule
// grants exactly those interfaces.
#include "device/mouse_probe.h"

#include <hidapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "emu/emulated_mouse.h"

namespace {

using emu::Transport;
// A USB interface: product id and interface number.
using Interface = std::pair<std::uint16_t, int>;

class MouseProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(hid_init(), 0);
        PlugEverything();
    }
    void PlugEverything() {
        mouse.Reset();
        for (Transport t : {Transport::kCable, Transport::kReceiver, Transport::kReceiver4k,
                            Transport::kBluetooth})
            mouse.Plug(t);
    }
    void TearDown() override { mouse.Reset(); }

    // The interfaces of the mouse's vendor whose nodes the check tried to open.
    std::set<Interface> Tried() const {
        std::set<Interface> out;
        for (const std::string& path : mouse.OpenAttempts())
            for (const emu::HidNode& n : mouse.PresentNodes())
                if (n.path == path) {
                    EXPECT_EQ(n.vendorId, emu::kMakerVendorId) << path;
                    out.insert({n.productId, n.interfaceNumber});
                }
        return out;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
};

const std::set<Interface> kProgramsInterfaces = {
    {emu::kCableProductId, 1},       // the configuration interface, not the mouse's own
    {emu::kReceiverProductId, 1},    // command and status collections
    {emu::kReceiver4kProductId, 0},  // first command and status pair
    {emu::kReceiver4kProductId, 1},  // second pair
};

TEST_F(MouseProbeTest, OpensOnceEachInterfaceTheProgramUsesAndNoOther) {
    EXPECT_FALSE(device::AnyDeviceBlocked());
    EXPECT_EQ(Tried(), kProgramsInterfaces);
    // One open a node, though hidapi lists each of its collections.
    EXPECT_EQ(mouse.OpenAttempts().size(), kProgramsInterfaces.size());
    EXPECT_EQ(mouse.OpenHandleCount(), 0u);
}

TEST_F(MouseProbeTest, WarnsOnlyWhenAnInterfaceTheProgramUsesIsClosed) {
    struct Case {
        Transport transport;
        int interfaceNumber;
        bool blocked;
    };
    // The mouse's own interface on the cable and the 4K receiver's companion device stay
    // closed under the udev rule; finding them so is no reason to warn.
    const Case cases[] = {
        {Transport::kCable, 1, true},      {Transport::kCable, 0, false},
        {Transport::kReceiver, 1, true},   {Transport::kReceiver4k, 0, true},
        {Transport::kReceiver4k, 1, true}, {Transport::kReceiver4k, 2, false},
        {Transport::kBluetooth, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.transport) << " interface " << c.interfaceNumber);
        PlugEverything();
        mouse.DenyOpen(c.transport, c.interfaceNumber);
        EXPECT_EQ(device::AnyDeviceBlocked(), c.blocked);
    }
}

TEST_F(MouseProbeTest, NothingPluggedIsNothingBlocked) {
    mouse.Reset();
    EXPECT_FALSE(device::AnyDeviceBlocked());
    EXPECT_TRUE(mouse.OpenAttempts().empty());
}

// Every line of the rule that grants access names one interface of one device, and together
// they are the interfaces the check opens: what the program may open is what it checks.
TEST_F(MouseProbeTest, TheUdevRuleGrantsExactlyTheInterfacesTheProgramOpens) {
    std::ifstream rules(VAROK_UDEV_RULE);
    ASSERT_TRUE(rules) << VAROK_UDEV_RULE;
    const std::regex grant(R"re(^KERNEL=="hidraw\*", SUBSYSTEM=="hidraw", SUBSYSTEMS=="usb", )re"
                           R"re(ATTRS\{modalias\}=="usb:v1D57p([0-9A-F]{4})d\*", )re"
                           R"re(ATTRS\{bInterfaceNumber\}=="([0-9a-f]{2})", TAG\+="uaccess"$)re");
    std::set<Interface> granted;
    std::string line;
    while (std::getline(rules, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, grant)) << line;
        granted.insert({static_cast<std::uint16_t>(std::stoul(m[1], nullptr, 16)),
                        static_cast<int>(std::stoul(m[2], nullptr, 16))});
    }
    EXPECT_FALSE(device::AnyDeviceBlocked());
    EXPECT_EQ(granted, Tried());
    EXPECT_EQ(granted, kProgramsInterfaces);
}

}  // namespace
