// SPDX-License-Identifier: MIT
// Profile files for the end-to-end tests, in the process's own temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/profile_settings.h"
#include "tests/e2e/process_temp_dir.h"

namespace e2e {

// Writes `profile` as `name` in the process's folder; returns the path.
inline std::string WriteProfileFile(const model::ProfileSettings& profile,
                                    const std::string& name) {
    const std::string path = ProcessTempDir() + name;
    const auto bytes = profile.ToBytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline model::ProfileSettings ReadProfileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.size(), model::kProfileSize) << path;
    if (bytes.size() != model::kProfileSize) return {};
    return model::ProfileSettings::FromBytes(bytes);
}

}  // namespace e2e
