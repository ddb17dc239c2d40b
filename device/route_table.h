// SPDX-License-Identifier: MIT
// Which route carries settings reports and queries, said once: the report channel sends and
// asks by it, the apply worker judges an apply's outcome by it, and varokctl names the route from
// it. Threads: any.
#pragma once

#include <cstdint>
#include <optional>

#include "device/link_flags.h"

namespace device {

struct RouteRow {
    Route route;
    bool carriesReports;  // settings reports; see RouteCarries for the one Bluetooth refuses
    bool carriesQueries;  // the 0xA0 queries as feature reports (Bluetooth asks over GATT)
    const char* name;     // as varokctl prints it
};

// In the order the report channel tries the routes. The 4K receiver takes queries only.
inline constexpr RouteRow kRouteTable[] = {
    {Route::kCable, true, true, "cable"},
    {Route::kReceiver, true, true, "2.4 GHz"},
    {Route::kReceiver4kA, false, true, "4K receiver"},
    {Route::kReceiver4kB, false, true, "4K receiver"},
    {Route::kBluetooth, true, false, "Bluetooth"},
};

const char* RouteName(Route route);

// Whether the link of `route` is up; the cable's also while Bluetooth took over its flag and
// the cable device is still open (LinkFlags::CableUp).
bool RouteUp(const LinkFlags& links, Route route);

// Whether `route` carries the settings report whose byte 0 is `command`: Bluetooth carries
// every one but the report rate, the 4K receiver none.
bool RouteCarries(Route route, std::uint8_t command);

// What a route needs beside its link to send: the driver library's write for the cable, the
// command handle for the 2.4 GHz receiver. Bluetooth's write fails by itself when it cannot.
struct ReportMeans {
    bool cableWrites = false;
    bool receiverHandle = false;
};

// The first route of the table whose link is up and that carries queries: the one a read-back
// over reports asks on. nullopt when there is none.
std::optional<Route> PickQueryRoute(const LinkFlags& links);

// The first route of the table after `after` (from the start when none) whose link is up,
// that carries settings reports and has its means: the one the report channel sends a report
// on, and with `after`, the one it goes on to when the mouse did not acknowledge a report over
// the 2.4 GHz receiver. nullopt when there is none.
std::optional<Route> PickReportRoute(const LinkFlags& links, ReportMeans means,
                                     std::optional<Route> after = std::nullopt);

}  // namespace device
