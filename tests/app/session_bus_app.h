// SPDX-License-Identifier: MIT
// The private session bus and the offscreen QApplication on it, once for a test program's
// run (Qt reads the bus's address when it first connects), and the wait that lets Qt and the
// program run until a condition holds. A test program registers the environment with
// ::testing::AddGlobalTestEnvironment(new app_test::SessionBusApp).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/emu/private_bus.h"
#include "ui/qt/offscreen_session.h"

namespace app_test {

class SessionBusApp : public ::testing::Environment {
  public:
    void SetUp() override {
        if (tests::PrivateSessionBus().empty()) return;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }
    static bool Up() { return QApplication::instance() != nullptr; }

  private:
    std::unique_ptr<QApplication> app_;
    int argc_ = 1;
    char name_[6] = "varok";
    char* argv_[2] = {name_, nullptr};
};

// Lets Qt and the program run until `done` holds; false after 10 s.
inline bool RunQtUntil(ui::qt::OffscreenSession& session, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        session.Settle();
    }
    return true;
}

}  // namespace app_test
