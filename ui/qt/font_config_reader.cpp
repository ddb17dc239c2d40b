// SPDX-License-Identifier: MIT
#include "ui/qt/font_config_reader.h"

#include <dlfcn.h>

namespace ui::qt {

FontConfigReader::~FontConfigReader() {
    Wait();
}

void FontConfigReader::Start() {
    if (started_) return;
    started_ = true;
    // Qt's font database links fontconfig, so its FcInit is in the process already; looked up
    // rather than linked, so that the view does not depend on it.
    using FcInit = int (*)();
    auto init = reinterpret_cast<FcInit>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init == nullptr) return;
    thread_ = std::thread([init] { init(); });
}

void FontConfigReader::Wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ui::qt
