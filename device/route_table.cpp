// SPDX-License-Identifier: MIT
#include "device/route_table.h"

#include "device/settings_reports.h"

namespace device {

namespace {

const RouteRow* RowOf(Route route) {
    for (const RouteRow& row : kRouteTable)
        if (row.route == route) return &row;
    return nullptr;
}

}  // namespace

bool RouteUp(const LinkFlags& links, Route route) {
    switch (route) {
        case Route::kCable:
            return links.CableUp();
        case Route::kReceiver:
            return links.wirelessLink != 0;
        case Route::kReceiver4kA:
            return links.wireless4kLinkA != 0;
        case Route::kReceiver4kB:
            return links.wireless4kLinkB != 0;
        case Route::kBluetooth:
            return links.bleLink != 0;
    }
    return false;
}

namespace {

bool HasMeans(Route route, ReportMeans means) {
    if (route == Route::kCable) return means.cableWrites;
    if (route == Route::kReceiver) return means.receiverHandle;
    return true;
}

}  // namespace

const char* RouteName(Route route) {
    const RouteRow* row = RowOf(route);
    return row != nullptr ? row->name : "no route";
}

bool RouteCarries(Route route, std::uint8_t command) {
    const RouteRow* row = RowOf(route);
    if (row == nullptr || !row->carriesReports) return false;
    return !(route == Route::kBluetooth && command == kCmdReportRate);
}

std::optional<Route> PickQueryRoute(const LinkFlags& links) {
    for (const RouteRow& row : kRouteTable)
        if (row.carriesQueries && RouteUp(links, row.route)) return row.route;
    return std::nullopt;
}

std::optional<Route> PickReportRoute(const LinkFlags& links, ReportMeans means,
                                     std::optional<Route> after) {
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
