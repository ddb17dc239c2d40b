// SPDX-License-Identifier: MIT
// What the About window posts to the window that opened it (the main window): each choice the
// user makes there, for that window to apply and store while the About window stays open.
#pragma once

#include <cstdint>

#include "os/message.h"

namespace app {

inline constexpr std::uint32_t kMsgApplyLanguage = 1293;   // lanId / 0
inline constexpr std::uint32_t kMsgStartupChoice = 1294;   // 1 on, 0 off / 0
inline constexpr std::uint32_t kMsgFeedbackChoice = 1295;  // 1 ticked, 0 not / 0

static_assert(os::AllDistinct({kMsgApplyLanguage, kMsgStartupChoice, kMsgFeedbackChoice}));

}  // namespace app
