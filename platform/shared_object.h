// SPDX-License-Identifier: MIT
// One run-time library loaded with dlopen, as the driver and hook libraries are. What fails
// is traced under the library's name and leaves the object closed or the entry point
// nullptr; nothing throws.
//
// Threads: the owner's. Entry points resolved from it stay valid until Close.
#pragma once

#include <string>

namespace platform {

class SharedObject {
  public:
    // `traceName` (a string literal) heads its traces, e.g. "Hook".
    explicit SharedObject(const char* traceName) : traceName_(traceName) {}
    ~SharedObject() { Close(); }
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    // Loads the library at `path`, closing the one loaded before. False when it did not load.
    bool Open(const std::string& path);
    // Unloads it; every entry point resolved from it is then invalid.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // `out` becomes the entry point `name`, or nullptr when the library has none.
    template <typename Fn>
    void Resolve(const char* name, Fn& out) const {
        out = reinterpret_cast<Fn>(Symbol(name));
    }

  private:
    void* Symbol(const char* name) const;

    const char* traceName_;
    void* handle_ = nullptr;
};

}  // namespace platform
