// SPDX-License-Identifier: MIT
#include "device/route_table.h"

#include "device/link_flags.h"
#include "device/settings_reports.h"

namespace device {

namespace {

// Only the cable and the 2.4 GHz receiver depend on something beside their link here; any other
// route passes, its table row deciding whether it carries reports at all.
bool HasMeans(Route route, ReportMeans means) {
    if (route == Route::kCable) return means.cableWrites;
    if (route == Route::kReceiver) return means.receiverHandle;
    return true;
}

}  // namespace

const RouteRow& RowOf(Route route) {
    for (const RouteRow& row : kRouteTable)
        if (row.route == route) return row;
    // Every route has a row (EveryRouteHasOneRow).
    return kRouteTable[0];
}

Route RouteOf(Listener listener) {
    for (const RouteRow& row : kRouteTable)
        if (row.listener == listener) return row.route;
    // Not reached for the three listeners of the enumeration, which each have a row.
    return Route::kReceiver;
}

const char* RouteName(Route route) {
    return RowOf(route).name;
}

bool RouteUp(const LinkFlags& links, Route route) {
    return route == Route::kCable ? links.CableUp() : links[route] != 0;
}

bool IndicatorUp(const LinkFlags& links, Indicator indicator) {
    for (const RouteRow& row : kRouteTable)
        if (row.indicator == indicator && RouteUp(links, row.route)) return true;
    return false;
}

std::optional<Route> FirstRouteUp(const LinkFlags& links) {
    for (const RouteRow& row : kRouteTable)
        if (RouteUp(links, row.route)) return row.route;
    return std::nullopt;
}

Rates OfferedRates(const LinkFlags& links) {
    // A route up without rates does not end the search. With the cable and a 4K interface both up,
    // the cable's row comes first and gives kStandard.
    for (const RouteRow& row : kRouteTable)
        if (row.rates != Rates::kNone && RouteUp(links, row.route)) return row.rates;
    return Rates::kNone;
}

bool RouteCarries(Route route, std::uint8_t command) {
    const RouteRow& row = RowOf(route);
    // The 4K rows fail on carriesReports and Bluetooth on its rates, so the report rate passes for
    // the cable and the 2.4 GHz receiver only.
    return row.carriesReports && (command != kCmdReportRate || row.rates == Rates::kStandard);
}

std::optional<Route> PickQueryRoute(const LinkFlags& links) {
    for (const RouteRow& row : kRouteTable)
        if (row.carriesQueries && RouteUp(links, row.route)) return row.route;
    return std::nullopt;
}

std::optional<Route> PickReportRoute(const LinkFlags& links, ReportMeans means,
                                     std::optional<Route> after) {
    // With `after` set, rows up to and including it are skipped, so a retry cannot pick the same
    // route again. After kReceiver, only Bluetooth is left that carries reports.
    bool past = !after.has_value();
    for (const RouteRow& row : kRouteTable) {
        if (!past) {
            past = row.route == *after;
            continue;
        }
        if (row.carriesReports && RouteUp(links, row.route) && HasMeans(row.route, means))
            return row.route;
    }
    return std::nullopt;
}

}  // namespace device
