// SPDX-License-Identifier: MIT
// The program's own interface on the session bus: the name org.varok.Varok, the object
// /org/varok/Varok with org.varok.Varok1 (its XML is installed beside the program, in
// share/dbus-1/interfaces/). The name is asked for without queueing and without letting a
// later owner take it, so a second program on the bus serves nothing rather than taking over
// from the running one. PropertiesChanged carries only what differs from the last state sent.
//
// Errors: org.varok.Varok1.Error.OutOfRange, .NoMouse and .NoSuchProfile, with the handler's
// message.
//
// Ownership: the handlers must outlive Withdraw. Threads: UI thread only, while the
// QCoreApplication exists.
#pragma once

#include <memory>
#include <string>

#include "os/mouse_bus.h"

namespace ui::qt {

class DBusMouseBus final : public os::MouseBus {
  public:
    // On the session bus Qt connects to first; on a connection of its own by that name (a
    // second program, in tests) when `connection` is not empty.
    explicit DBusMouseBus(const std::string& connection = {});
    ~DBusMouseBus() override;
    DBusMouseBus(const DBusMouseBus&) = delete;
    DBusMouseBus& operator=(const DBusMouseBus&) = delete;

    void Serve(os::MouseBusHandlers handlers) override;
    void Publish(const os::MouseBusState& state) override;
    void Withdraw() override;
    // The name is this program's: Serve found the bus and got it.
    bool OwnsName() const { return ownsName_; }

  private:
    class Object;
    std::unique_ptr<Object> object_;
    bool ownsName_ = false;
    bool registered_ = false;
};

}  // namespace ui::qt
