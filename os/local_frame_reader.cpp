// SPDX-License-Identifier: MIT
#include "os/local_frame_reader.h"

#include <algorithm>

#include "os/byte_order.h"

namespace os {

namespace {

// A later copy's frame: the message and its two parameters, 32-bit little-endian each.
constexpr std::size_t kCopyFrameSize = 12;
static_assert(kCopyFrameSize <= kLocalFrameHeadSize);

constexpr std::uint32_t Magic(const char (&tag)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[3])) << 24;
}
constexpr std::uint32_t kRequestMagic = Magic("VRKQ");
constexpr std::uint32_t kReplyMagic = Magic("VRKA");
static_assert(kRequestMagic != kMsgShowRunningCopy);
constexpr std::size_t kHeadMagic = 0;
constexpr std::size_t kHeadVersion = 4;
constexpr std::size_t kHeadKindOrStatus = 6;
constexpr std::size_t kHeadLength = 8;
constexpr std::size_t kHeadReserved = 12;
static_assert(kHeadReserved + 4 == kLocalFrameHeadSize);

}  // namespace

std::vector<std::uint8_t> EncodeLocalFrame(bool reply, std::uint16_t kindOrStatus,
                                           std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> frame(kLocalFrameHeadSize + payload.size());
    PutLe32(frame, kHeadMagic, reply ? kReplyMagic : kRequestMagic);
    PutLe16(frame, kHeadVersion, kLocalRequestVersion);
    PutLe16(frame, kHeadKindOrStatus, kindOrStatus);
    PutLe32(frame, kHeadLength, static_cast<std::uint32_t>(payload.size()));
    PutLe32(frame, kHeadReserved, 0);
    std::copy(payload.begin(), payload.end(), frame.begin() + kLocalFrameHeadSize);
    return frame;
}

bool ReadLocalReplyHead(std::span<const std::uint8_t, kLocalFrameHeadSize> head,
                        std::uint16_t& status, std::uint32_t& length) {
    if (GetLe32(head, kHeadMagic) != kReplyMagic ||
        GetLe16(head, kHeadVersion) != kLocalRequestVersion ||
        GetLe32(head, kHeadLength) > kMaxReplyPayload)
        return false;
    status = GetLe16(head, kHeadKindOrStatus);
    length = GetLe32(head, kHeadLength);
    return true;
}

std::size_t LocalFrameReader::Wanted() const {
    if (outcome_ != Outcome::kNeedMore) return 0;
    if (inPayload_) return payloadLength_ - request_.payload.size();
    // Both frames are at least as long as a later copy's, which is read whole either way, so
    // that closing on an unknown one resets nothing the peer still waits to read.
    return (headHave_ < kCopyFrameSize ? kCopyFrameSize : kLocalFrameHeadSize) - headHave_;
}

std::size_t LocalFrameReader::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t used = 0;
    while (used < bytes.size() && outcome_ == Outcome::kNeedMore) {
        const std::size_t take = std::min(Wanted(), bytes.size() - used);
        const auto piece = bytes.subspan(used, take);
        used += take;
        if (inPayload_) {
            request_.payload.insert(request_.payload.end(), piece.begin(), piece.end());
            if (request_.payload.size() == payloadLength_) outcome_ = Outcome::kRequest;
            continue;
        }
        std::copy(piece.begin(), piece.end(), head_.begin() + headHave_);
        headHave_ += take;
        HeadComplete();
    }
    return used;
}

void LocalFrameReader::HeadComplete() {
    if (headHave_ == kCopyFrameSize) {
        const std::uint32_t magic = GetLe32(head_, kHeadMagic);
        // The later copy's frame carries the message and its two parameters (ignored).
        if (magic == kMsgShowRunningCopy) outcome_ = Outcome::kShowRunningCopy;
        if (magic != kMsgShowRunningCopy && magic != kRequestMagic) outcome_ = Outcome::kRejected;
        return;
    }
    if (headHave_ < kLocalFrameHeadSize) return;
    if (GetLe16(head_, kHeadVersion) != kLocalRequestVersion) {
        // The payload of an unknown version is left unread: its limits may differ.
        outcome_ = Outcome::kOtherVersion;
        return;
    }
    payloadLength_ = GetLe32(head_, kHeadLength);
    if (payloadLength_ > kMaxRequestPayload) {
        outcome_ = Outcome::kRejected;
        return;
    }
    request_.kind = GetLe16(head_, kHeadKindOrStatus);
    request_.payload.reserve(payloadLength_);
    inPayload_ = true;
    if (payloadLength_ == 0) outcome_ = Outcome::kRequest;
}

}  // namespace os
