// SPDX-License-Identifier: MIT
#include "os/mouse_bus.h"

#include <atomic>

namespace os {

namespace {

// Callers get the bus last set through an atomic pointer; while that is null they get gNone, whose
// methods do nothing, so no null check is needed.
class Serving final : public MouseBus {
  public:
    void Serve(MouseBusHandlers) override {}
    void Publish(const MouseBusState&) override {}
    void Withdraw() override {}
};

Serving gNone;
std::atomic<MouseBus*> gBus{nullptr};

}  // namespace

MouseBus& CurrentMouseBus() {
    MouseBus* b = gBus.load();
    return b ? *b : gNone;
}

void SetMouseBus(MouseBus* bus) {
    gBus.store(bus);
}

}  // namespace os
