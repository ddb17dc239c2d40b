// SPDX-License-Identifier: MIT
// A driver library that offers only some of the entry points.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t Set_VIDPID(std::int32_t,
                                                                          std::int32_t) {
    return 1;
}
extern "C" __attribute__((visibility("default"))) std::int32_t Open_FeatureDevice() {
    return 0;
}
