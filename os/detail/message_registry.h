// SPDX-License-Identifier: MIT
// Internal to the message layer: the table of queues that MessageQueue keeps itself in.
#pragma once

#include "os/message.h"

namespace os::detail {

inline constexpr std::uint32_t kMsgSyncCall = 0xFFFF0001u;  // lParam: SyncCall*

QueueId RegisterQueue(MessageQueue* queue);
void UnregisterQueue(QueueId id);
// Completes a SendMessage that was queued but will never be dispatched.
void AbandonSyncCall(const Message& message);

}  // namespace os::detail
