// SPDX-License-Identifier: MIT
#include "ui/event_loop.h"

namespace ui {

namespace {
IEventLoop* g_loop = nullptr;
}

IEventLoop* GetEventLoop() {
    return g_loop;
}

void SetEventLoop(IEventLoop* loop) {
    g_loop = loop;
}

void PostQuitMessage(int code) {
    // With no loop installed the quit request is dropped, not kept for a later loop.
    if (g_loop != nullptr) g_loop->Quit(code);
}

}  // namespace ui
