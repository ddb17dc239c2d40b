// SPDX-License-Identifier: MIT
// Every route asked every question of the route table, and the picks over the links that are up.
#include "device/route_table.h"

#include <gtest/gtest.h>

#include <optional>

#include "device/settings_reports.h"

namespace {

using device::Route;

void Up(device::LinkFlags& links, Route route) {
    switch (route) {
        case Route::kCable:
            links.wiredLink = device::kWiredAttached;
            links.cableOpen = true;
            break;
        case Route::kReceiver:
            links.wirelessLink = 1;
            break;
        case Route::kReceiver4kA:
            links.wireless4kLinkA = 1;
            break;
        case Route::kReceiver4kB:
            links.wireless4kLinkB = 1;
            break;
        case Route::kBluetooth:
            links.bleLink = 1;
            break;
    }
}

TEST(RouteTable, EveryRouteAnswersEveryQuestion) {
    const struct {
        Route route;
        const char* name;
        bool reports;     // carries the DPI report
        bool reportRate;  // carries the report-rate report
        bool queries;
    } rows[] = {
        {Route::kCable, "cable", true, true, true},
        {Route::kReceiver, "2.4 GHz", true, true, true},
        {Route::kReceiver4kA, "4K receiver", false, false, true},
        {Route::kReceiver4kB, "4K receiver", false, false, true},
        {Route::kBluetooth, "Bluetooth", true, false, false},
    };
    ASSERT_EQ(std::size(rows), std::size(device::kRouteTable));
    const device::ReportMeans means{true, true};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(device::RouteName(r.route), r.name);
        EXPECT_EQ(device::RouteCarries(r.route, device::kCmdDpi), r.reports);
        EXPECT_EQ(device::RouteCarries(r.route, device::kCmdReportRate), r.reportRate);
        device::LinkFlags links;
        EXPECT_FALSE(device::RouteUp(links, r.route));
        Up(links, r.route);
        EXPECT_TRUE(device::RouteUp(links, r.route));
        EXPECT_EQ(device::PickReportRoute(links, means),
                  r.reports ? std::optional<Route>(r.route) : std::nullopt);
        EXPECT_EQ(device::PickQueryRoute(links),
                  r.queries ? std::optional<Route>(r.route) : std::nullopt);
    }
}

// With every link up, reports and queries take the first route of the table; a route without
// its means is passed over, and an unacknowledged 2.4 GHz report goes on to Bluetooth.
TEST(RouteTable, PicksFollowTheTableOrder) {
    device::LinkFlags links;
    for (const device::RouteRow& row : device::kRouteTable) Up(links, row.route);
    EXPECT_EQ(device::PickReportRoute(links, {true, true}), Route::kCable);
    EXPECT_EQ(device::PickReportRoute(links, {false, true}), Route::kReceiver);
    EXPECT_EQ(device::PickReportRoute(links, {false, false}), Route::kBluetooth);
    EXPECT_EQ(device::PickReportRoute(links, {true, true}, Route::kReceiver), Route::kBluetooth);
    EXPECT_EQ(device::PickReportRoute(links, {true, true}, Route::kBluetooth), std::nullopt);
    EXPECT_EQ(device::PickQueryRoute(links), Route::kCable);
    // Bluetooth took the cable's flag while the cable device stays open: the cable still carries.
    links.wiredLink = device::kWiredDetached;
    EXPECT_EQ(device::PickReportRoute(links, {true, true}), Route::kCable);
    links.cableOpen = false;
    EXPECT_EQ(device::PickQueryRoute(links), Route::kReceiver);
}

}  // namespace
