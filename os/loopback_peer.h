// SPDX-License-Identifier: MIT
// Whose program is at the other end of a TCP connection over the loopback interface. Any
// local user may connect to a listener on 127.0.0.1, and TCP carries no credentials, but the
// kernel lists every socket with its owner in /proc/net/tcp: the peer's socket is the one
// whose local end is the connection's remote end and whose remote end is ours.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace os {

class LoopbackPeer {
  public:
    // An IPv4 end as the kernel lists it: the address as it lies in memory (in_addr.s_addr)
    // and the port in host order.
    struct End {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
    };

    // The owner's uid, in the text of /proc/net/tcp, of the socket whose local end is `peer`
    // and whose remote end is `ours`; nothing when no line lists it.
    static std::optional<std::uint32_t> OwnerIn(std::string_view procNetTcp, End peer, End ours);

    // The owner's uid of the peer of the connected socket `fd`, from /proc/net/tcp; nothing
    // when it cannot be told.
    static std::optional<std::uint32_t> OwnerOf(int fd);
};

}  // namespace os
