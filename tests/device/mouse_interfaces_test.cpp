// SPDX-License-Identifier: MIT
#include "device/mouse_interfaces.h"

#include <gtest/gtest.h>

namespace {

// All five flags are compared for each name, so a match that sets one flag too many fails just as
// a missing one does.
TEST(MouseInterfacesTest, NamesAreMatchedByBothPartsOfAnIdentityInAnyCase) {
    struct Case {
        const char* name;
        // The rows fill these by position and all are bool, so reordering them would compile and
        // silently change what each row expects. They can overlap: PID_FA60 expects maker and
        // receiver together, PID_2267 maker alone, and PID_5043 receiver4kArrival without maker.
        bool maker, receiver, receiver4k, receiver4kArrival, bluetooth;
    };
    const Case cases[] = {
        {"HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW5&0000", true, true, false, false, false},
        {"hid#vid_1d57&pid_fa60&mi_01&hidraw&hidraw5&0000", true, true, false, false, false},
        {"HID#VID_1D57&PID_FA65&MI_00&HIDRAW&HIDRAW7&0000", true, false, true, false, false},
        {"HID#VID_1D57&PID_2267&MI_00&HIDRAW&HIDRAW2&0000", true, false, false, false, false},
        {"USB#VID_331A&PID_5043#1-4", false, false, false, true, false},
        // The receiver's product id under another vendor is not the receiver.
        {"HID#VID_046D&PID_FA60&MI_00&HIDRAW&HIDRAW3&0000", false, false, false, false, false},
        {"HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&02045E_PID&0267_REV&0001&HIDRAW5&0000",
         false, false, false, false, true},
        // The Bluetooth vendor id without its source prefix is some other device.
        {"HID#VID_045E&PID_0267&MI_00&HIDRAW&HIDRAW4&0000", false, false, false, false, false},
        {"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so one run can report several rows; the trace
        // tells which name each failure belongs to.
        SCOPED_TRACE(c.name);
        const device::InterfaceMatch m = device::MatchInterfaceName(c.name);
        EXPECT_EQ(m.maker, c.maker);
        EXPECT_EQ(m.receiver, c.receiver);
        EXPECT_EQ(m.receiver4k, c.receiver4k);
        EXPECT_EQ(m.receiver4kArrival, c.receiver4kArrival);
        EXPECT_EQ(m.bluetooth, c.bluetooth);
    }
}

}  // namespace
