// SPDX-License-Identifier: MIT
// Test support: a store that exists but cannot be read, as a file that another user owns
// (left by a run with sudo) is to the program. Modes do not stop root, so when the tests run
// as root the calling thread also gives up its file-access overrides while the object lives;
// a tool started by a test is run without them through WithoutFileOverrides.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class UnreadableFile {
  public:
    explicit UnreadableFile(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0);
        if (::geteuid() != 0) return;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        dropped_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~UnreadableFile() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), 0600);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

  private:
    std::string path_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// The shell prefix that starts a command without the file-access overrides of root.
inline std::string WithoutFileOverrides() {
    return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search -- " : "";
}

}  // namespace testing_support
