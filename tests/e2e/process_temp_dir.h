// SPDX-License-Identifier: MIT
// A temporary folder of this test process, made at first use, removed at exit, ending in '/'.
// CTest runs the tests of one executable as parallel processes, so fixed names under /tmp
// would collide.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace e2e {

inline const std::string& ProcessTempDir() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern = "/tmp/varok-e2e-XXXXXX";
            path = std::string(mkdtemp(pattern.data()) ? pattern : "/tmp") + "/";
        }
        ~Folder() {
            std::error_code ignored;
            if (path != "/tmp/") std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace e2e
