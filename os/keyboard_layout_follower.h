// SPDX-License-Identifier: MIT
// Keeps KeyboardLayout::Current() the X server's layout while the program runs. The user may
// switch layouts at any time (setxkbmap, the desktop's switcher, a group key) or plug in
// another keyboard; a key captured after that must be stored by its position on the layout
// then in force, and shown with that layout's text.
//
// Threads: Start and Stop on one thread (the program's UI thread). In between, a thread of its
// own waits on its X connection and replaces the current layout after each announcement.
#pragma once

#include <memory>

namespace os {

class KeyboardLayoutFollower {
  public:
    KeyboardLayoutFollower();
    // Stops: the thread must not outlive the object.
    ~KeyboardLayoutFollower();
    KeyboardLayoutFollower(const KeyboardLayoutFollower&) = delete;
    KeyboardLayoutFollower& operator=(const KeyboardLayoutFollower&) = delete;

    // Connects to the X server that $DISPLAY names, makes its layout the current one and
    // follows it from then on: a change the server announces after this returns is the
    // current layout soon after (no later than the server's next reply to the follower).
    // False, with nothing running and the current layout as it was, when there is no
    // display, it cannot be reached or it offers no XKB.
    bool Start();
    // Ends the thread and the connection; the current layout stays the last one read.
    void Stop();
    bool IsFollowing() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
