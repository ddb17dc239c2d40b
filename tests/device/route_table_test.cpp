// SPDX-License-Identifier: MIT
// Every route asked every question of the route table, and the picks over the links that are up.
#include "device/route_table.h"

#include <gtest/gtest.h>

#include <optional>

#include "device/link_flags.h"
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
    using device::Indicator;
    using device::Listener;
    using device::Rates;
    const struct {
        Route route;
        const char* name;
        bool reports;     // carries the DPI report
        bool reportRate;  // carries the report-rate report
        bool queries;
        Indicator indicator;
        std::optional<Listener> listener;
        Rates rates;
    } rows[] = {
        {Route::kCable, "cable", true, true, true, Indicator::kWired, std::nullopt,
         Rates::kStandard},
        {Route::kReceiver, "2.4 GHz", true, true, true, Indicator::kWireless, Listener::kWireless,
         Rates::kStandard},
        {Route::kReceiver4kA, "4K receiver", false, false, true, Indicator::kWireless4k,
         Listener::kWireless4kA, Rates::kHighSpeed},
        {Route::kReceiver4kB, "4K receiver", false, false, true, Indicator::kWireless4k,
         Listener::kWireless4kB, Rates::kHighSpeed},
        {Route::kBluetooth, "Bluetooth", true, false, false, Indicator::kBluetooth, std::nullopt,
         Rates::kNone},
    };
    ASSERT_EQ(std::size(rows), std::size(device::kRouteTable));
    const device::ReportMeans means{true, true};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(device::RouteName(r.route), r.name);
        EXPECT_EQ(device::RouteCarries(r.route, device::kCmdDpi), r.reports);
        EXPECT_EQ(device::RouteCarries(r.route, device::kCmdReportRate), r.reportRate);
        EXPECT_EQ(device::RowOf(r.route).indicator, r.indicator);
        EXPECT_EQ(device::RowOf(r.route).listener, r.listener);
        if (r.listener) {
            EXPECT_EQ(device::RouteOf(*r.listener), r.route);
        }
        device::LinkFlags links;
        EXPECT_FALSE(device::RouteUp(links, r.route));
        EXPECT_FALSE(device::IndicatorUp(links, r.indicator));
        EXPECT_EQ(device::OfferedRates(links), Rates::kNone);
        Up(links, r.route);
        EXPECT_TRUE(device::RouteUp(links, r.route));
        EXPECT_TRUE(links.AnyRouteUp());
        EXPECT_EQ(device::FirstRouteUp(links), r.route);
        for (const device::RouteRow& other : device::kRouteTable)
            EXPECT_EQ(device::IndicatorUp(links, other.indicator), other.indicator == r.indicator)
                << device::RouteName(other.route);
        EXPECT_EQ(device::OfferedRates(links), r.rates);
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
    // The page offers the rates of the first route up that has some: the 4K receiver's
    // high-speed ones only without the cable and the 2.4 GHz receiver.
    EXPECT_EQ(device::OfferedRates(links), device::Rates::kStandard);
    links.wirelessLink = 0;
    EXPECT_EQ(device::OfferedRates(links), device::Rates::kHighSpeed);
    links.wireless4kLinkA = 0;
    EXPECT_EQ(device::OfferedRates(links), device::Rates::kHighSpeed);
    EXPECT_TRUE(device::IndicatorUp(links, device::Indicator::kWireless4k));
    links.wireless4kLinkB = 0;
    EXPECT_EQ(device::OfferedRates(links), device::Rates::kNone);
    EXPECT_FALSE(device::IndicatorUp(links, device::Indicator::kWireless4k));
}

}  // namespace
