// SPDX-License-Identifier: MIT
// A receiver's hidapi handle shared between the thread that opens it and the threads that send
// on it. The receiver listeners open and publish the handle on the UI thread and drop it when
// the receiver goes; the report channel takes a reference on the worker thread for the length
// of one send, sleeps included. Whoever lets go of the last reference closes the handle, so an
// unplug never closes it between two writes of a send: the close waits for the send to end.
//
// Declares hidapi's handle type the way hidapi does, so that this header (and the link flags
// above it) can be included without hidapi's include folder.
#pragma once

#include <memory>
#include <mutex>

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace device {

// Takes over a handle just opened by hid_open or hid_open_path: the last holder of the result
// calls hid_close, on whichever thread lets go of it last. nullptr gives an empty pointer. The
// handle must not be closed in any other way, and every holder must let go before hid_exit.
std::shared_ptr<hid_device> AdoptHidHandle(hid_device* opened);

// One published handle, empty while none is open. Every member may be called from any thread
// at the same time. Holding a reference keeps the handle open, nothing more: calls on it from
// two threads at once are only as safe as hidapi makes them.
class RouteHandle {
  public:
    RouteHandle() = default;
    RouteHandle(const RouteHandle&) = delete;
    RouteHandle& operator=(const RouteHandle&) = delete;

    // Publishes `handle` in place of the one before. The one before is let go after the lock
    // is released, so if this was its last holder hid_close runs here, on the caller's thread,
    // without keeping a reader of the new one waiting.
    void Set(std::shared_ptr<hid_device> handle);
    // Lets go of the published handle; it closes now, or when its last other holder lets go.
    void Reset();

    // A reference of the caller's own: the handle stays open for as long as the caller holds
    // it, whatever Set or Reset happens meanwhile. Empty when none is published.
    std::shared_ptr<hid_device> Get() const;
    // Whether a handle is published; it may change as soon as this returns.
    bool IsOpen() const;
    explicit operator bool() const { return IsOpen(); }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<hid_device> handle_;
};

}  // namespace device
