// SPDX-License-Identifier: MIT
#include "platform/driver_library.h"

#include <gtest/gtest.h>

namespace {

// Each comparison adds 0 or 1, so the sum runs from 0 to 7; a pointer not listed here goes
// uncounted.
int Resolved(const platform::DriverEntryPoints& e) {
    return (e.Set_VIDPID != nullptr) + (e.Open_DevMonitor != nullptr) +
           (e.Close_DevMonitor != nullptr) + (e.Open_FeatureDevice != nullptr) +
           (e.Close_FeatureDevice != nullptr) + (e.SetFeature != nullptr) +
           (e.GetFeature != nullptr);
}

TEST(DriverLibraryTest, ResolvesTheSevenEntryPointsOfTheBuiltLibrary) {
    platform::DriverLibrary library;
    ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
    EXPECT_EQ(Resolved(library.EntryPoints()), 7);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    // Addresses kept past the unload would point into unmapped code, so the table must be all null
    // again.
    EXPECT_EQ(Resolved(library.EntryPoints()), 0);
}

TEST(DriverLibraryTest, MissingLibraryOrEntryPointsStayEmpty) {
    platform::DriverLibrary library;
    EXPECT_FALSE(library.LoadFrom("/nonexistent/"));
    EXPECT_EQ(Resolved(library.EntryPoints()), 0);

    // Loading succeeds with just two exports: a caller has to check each pointer before using it.
    ASSERT_TRUE(library.LoadFrom(VAROK_PARTIAL_DRIVER_DIR "/"));
    // Bound once and read again after the next load, so the last check needs EntryPoints() to
    // refer to the library's own table, not a copy.
    const platform::DriverEntryPoints& e = library.EntryPoints();
    EXPECT_NE(e.Set_VIDPID, nullptr);
    EXPECT_NE(e.Open_FeatureDevice, nullptr);
    EXPECT_EQ(Resolved(e), 2);
    // A failed load after a good one leaves nothing callable behind.
    EXPECT_FALSE(library.LoadFrom("/nonexistent/"));
    EXPECT_EQ(Resolved(e), 0);
}

}  // namespace
