// SPDX-License-Identifier: MIT
// Reads fontconfig's configuration and caches on a thread of its own, once per process, while
// the first window is being shown: the window's first text would otherwise wait some 10 ms for
// it on the UI thread, after the window is already on the screen. Started any earlier, beside
// the application object's set-up, the reading slows that set-up more than it saves, because
// both map files into the same process.
//
// Ownership: owned by the view; the destructor waits for the thread.
// Threads: Start and Wait are called on the UI thread.
#pragma once

#include <thread>

namespace ui::qt {

class FontConfigReader {
  public:
    FontConfigReader() = default;
    ~FontConfigReader();
    FontConfigReader(const FontConfigReader&) = delete;
    FontConfigReader& operator=(const FontConfigReader&) = delete;

    // The first call starts the reading; later ones do nothing. Without fontconfig in the
    // process (a platform that does not use it) there is nothing to read.
    void Start();
    // Returns once the reading is done: before the first text is drawn, so that the UI
    // thread does not read the configuration a second time beside the thread.
    void Wait();

  private:
    std::thread thread_;
    bool started_ = false;
};

}  // namespace ui::qt
