// SPDX-License-Identifier: MIT
// The routes to the mouse and what each one does, said once: the link flags keep one word per
// route, the report channel sends and asks by the table, the apply worker judges an apply's
// outcome by it, the link state and the page show its indicators and rates, the store-request
// server reports by it and varokctl names the route from it. Adding a route takes a value of
// Route, a row here and its sender in the report channel. Threads: any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace device {

struct LinkFlags;

// The routes to the mouse. Notifications arrive by each, and each differs a little in how it
// reads them; reports and queries go by the first one up that carries them.
enum class Route { kCable, kReceiver, kReceiver4kA, kReceiver4kB, kBluetooth };

// The link display's route icons: the 4K receiver's two interfaces share one.
enum class Indicator { kWired, kWireless, kWireless4k, kBluetooth };

// The device hub's receiver listeners (DeviceHub::ListenerOf).
enum class Listener { kWireless, kWireless4kA, kWireless4kB };

// The report rates the page offers while a route is up: the standard ones, which the
// report-rate report writes, or the 4K receiver's high-speed ones, which no report writes.
enum class Rates { kNone, kStandard, kHighSpeed };

struct RouteRow {
    Route route;
    bool carriesReports;  // settings reports; the report rate only with the standard rates
    bool carriesQueries;  // the 0xA0 queries as feature reports (Bluetooth asks over GATT)
    const char* name;     // as varokctl prints it
    Indicator indicator;
    // The listener whose status reports raise and drop the link; none for the cable (the
    // driver library's events) and Bluetooth (its device interface and GATT notifications).
    std::optional<Listener> listener;
    Rates rates;
};

// In the order the report channel tries the routes. The 4K receiver takes queries only.
inline constexpr RouteRow kRouteTable[] = {
    {Route::kCable, true, true, "cable", Indicator::kWired, std::nullopt, Rates::kStandard},
    {Route::kReceiver, true, true, "2.4 GHz", Indicator::kWireless, Listener::kWireless,
     Rates::kStandard},
    {Route::kReceiver4kA, false, true, "4K receiver", Indicator::kWireless4k,
     Listener::kWireless4kA, Rates::kHighSpeed},
    {Route::kReceiver4kB, false, true, "4K receiver", Indicator::kWireless4k,
     Listener::kWireless4kB, Rates::kHighSpeed},
    {Route::kBluetooth, true, false, "Bluetooth", Indicator::kBluetooth, std::nullopt,
     Rates::kNone},
};

inline constexpr std::size_t kRouteCount = std::size(kRouteTable);

constexpr std::size_t IndexOf(Route route) {
    return static_cast<std::size_t>(route);
}

// The link flags keep a route's word at IndexOf(route): each route has one row.
constexpr bool EveryRouteHasOneRow() {
    bool seen[kRouteCount] = {};
    for (const RouteRow& row : kRouteTable) {
        if (IndexOf(row.route) >= kRouteCount || seen[IndexOf(row.route)]) return false;
        seen[IndexOf(row.route)] = true;
    }
    return true;
}
static_assert(EveryRouteHasOneRow());

const RouteRow& RowOf(Route route);
// The route whose link the listener's status reports raise and drop.
Route RouteOf(Listener listener);
const char* RouteName(Route route);

// Whether the link of `route` is up; the cable's also while Bluetooth took over its flag and
// the cable device is still open (LinkFlags::CableUp).
bool RouteUp(const LinkFlags& links, Route route);
// Whether a route of the indicator is up: what the indicator shows.
bool IndicatorUp(const LinkFlags& links, Indicator indicator);
// The first route of the table whose link is up, carrying or not; nullopt when none is.
std::optional<Route> FirstRouteUp(const LinkFlags& links);
// The rates of the first route of the table that is up and offers some: what the page's rate
// panel offers. kNone when no such route is up.
Rates OfferedRates(const LinkFlags& links);

// Whether `route` carries the settings report whose byte 0 is `command`: a route that carries
// reports carries every one but the report rate, which goes only where the standard rates are
// offered (not over Bluetooth).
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
