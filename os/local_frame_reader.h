// SPDX-License-Identifier: MIT
// Reads what a client sends on the single-instance socket (os::SingleInstance), a byte at a
// time or in any pieces: a later copy's 12-byte frame, or a request frame (the layouts are in
// single_instance.h). It never asks for a byte beyond the frame, so that what the peer sends
// after it stays unread, and it checks every length against the limits before it keeps
// anything by it.
//
// Threads: one reader per connection, on one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "os/single_instance.h"

namespace os {

// The head of a request or answer frame.
inline constexpr std::size_t kLocalFrameHeadSize = 16;

// A request frame (`reply` false, "VRKQ", `kindOrStatus` the kind) or an answer frame ("VRKA",
// the status) of the current version around `payload`.
std::vector<std::uint8_t> EncodeLocalFrame(bool reply, std::uint16_t kindOrStatus,
                                           std::span<const std::uint8_t> payload);

// The status and payload length of an answer frame's head; false unless it is an answer of the
// current version within kMaxReplyPayload.
bool ReadLocalReplyHead(std::span<const std::uint8_t, kLocalFrameHeadSize> head,
                        std::uint16_t& status, std::uint32_t& length);

class LocalFrameReader {
  public:
    enum class Outcome {
        kNeedMore,         // the frame is not complete yet
        kShowRunningCopy,  // a later copy's frame
        kRequest,          // a whole request frame: Request() holds it
        kOtherVersion,     // a request of another version; its payload is left unread
        kRejected,         // anything else: the connection is closed without an answer
    };

    // Takes the bytes at the start of `bytes` that belong to the frame; how many it took
    // (none once the outcome is settled).
    std::size_t Feed(std::span<const std::uint8_t> bytes);
    Outcome Result() const { return outcome_; }
    // How many more bytes the frame needs at most: what a read may ask for.
    std::size_t Wanted() const;
    // The request, once the outcome is kRequest.
    const LocalRequest& Request() const { return request_; }
    LocalRequest TakeRequest() { return std::move(request_); }

  private:
    void HeadComplete();

    std::array<std::uint8_t, kLocalFrameHeadSize> head_{};
    std::size_t headHave_ = 0;
    std::size_t payloadLength_ = 0;
    bool inPayload_ = false;
    Outcome outcome_ = Outcome::kNeedMore;
    LocalRequest request_;
};

}  // namespace os
