// SPDX-License-Identifier: MIT
#include "os/thread_name.h"

#include <pthread.h>

namespace os {

void NameCurrentThread(const std::string& name) {
    // The kernel refuses a longer name outright rather than cutting it.
    constexpr std::size_t kLongest = 15;
    pthread_setname_np(pthread_self(), name.substr(0, kLongest).c_str());
}

}  // namespace os
