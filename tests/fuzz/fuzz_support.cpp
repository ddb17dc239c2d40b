// SPDX-License-Identifier: MIT
#include "tests/fuzz/fuzz_support.h"

#include <filesystem>
#include <fstream>

#include "device/settings_reports.h"
#include "model/compare_records.h"
#include "tests/os/temp_folder.h"

namespace fuzz {

const std::string& Folder() {
    // Both statics are built once, on the first call, and path reads folder, so folder has to come
    // first.
    static const testing_support::TempFolder folder;
    static const std::string path = folder.Path();
    return path;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + name;
    // A name may hold a sub-folder: "lan/fuzz.xml" needs lan/ made before the stream can open the
    // file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream closes as it goes out of scope here, so the buffered bytes are written out before
    // the caller opens the path.
    return path;
}

void UseProfile(const model::ProfileSettings& profile) {
    model::ProfileSettings factory;
    factory.ResetToFactory();
    // Volatile, so that the compiler has to keep the reads whose results are added here.
    volatile std::size_t sink = 0;
    for (const device::Report& r : device::ApplyReports(profile, model::MarkAll())) {
        sink = sink + r.size();
    }
    const model::SectionMarks marks = model::CompareRecords(profile, factory);
    sink = sink + (marks.dpiDirty ? 1 : 0);
    for (const std::int32_t step : profile.dpiX) {
        sink = sink + static_cast<std::size_t>(model::DpiFromStep(step));
        sink = sink + static_cast<std::size_t>(model::StepFromDpi(model::DpiFromStep(step)));
    }
    (void)sink;
}

}  // namespace fuzz
