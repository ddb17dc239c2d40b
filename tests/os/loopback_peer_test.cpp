// SPDX-License-Identifier: MIT
// The owner of a loopback peer, told from the kernel's socket list: the line of the peer's
// own socket counts, not the listener's line nor our end of the same connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "os/loopback_peer.h"

namespace {

using os::LoopbackPeer;

// 127.0.0.1 as in_addr.s_addr holds it on this machine, which is how the kernel prints it.
const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

constexpr char kHeader[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";

TEST(LoopbackPeerTest, TheOwnerIsTheOneOfThePeersOwnSocket) {
    // Listener 127.0.0.1:6742 (0x1A56) of uid 1000; a connection from port 0xC350 whose
    // client socket belongs to uid 1001 and whose accepted end belongs to 1000; a connection
    // from 10.0.0.1 of uid 0 that happens to use the same port.
    const std::string table =
        std::string(kHeader) +
        "   0: 0100007F:1A56 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
        "       0 111 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:1A56 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000 "
        "       0 112 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 0100000A:C350 0100007F:1A56 01 00000000:00000000 00:00000000 00000000     0 "
        "       0 113 1 0000000000000000 20 4 30 10 -1\n"
        "   3: 0100007F:C350 0100007F:1A56 01 00000000:00000000 00:00000000 00000000  1001 "
        "       0 114 1 0000000000000000 20 4 30 10 -1\n";
    const LoopbackPeer::End server{kLoopback, 0x1A56};
    const struct {
        const char* what;
        std::string text;
        LoopbackPeer::End peer;
        std::optional<std::uint32_t> owner;
    } cases[] = {
        {"the client's line", table, {kLoopback, 0xC350}, 1001u},
        {"no line for the port", table, {kLoopback, 0xC351}, std::nullopt},
        {"only the accepted end",
         std::string(kHeader) +
             "   1: 0100007F:1A56 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000 "
             "0 112\n",
         {kLoopback, 0xC350},
         std::nullopt},
        {"a damaged uid",
         std::string(kHeader) +
             "   3: 0100007F:C350 0100007F:1A56 01 00000000:00000000 00:00000000 00000000  10x1 "
             "0 114\n",
         {kLoopback, 0xC350},
         std::nullopt},
        {"a cut line",
         std::string(kHeader) + "   3: 0100007F:C350 0100007F:1A56 01\n",
         {kLoopback, 0xC350},
         std::nullopt},
        {"nothing", "", {kLoopback, 0xC350}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoopbackPeer::OwnerIn(c.text, c.peer, server), c.owner);
    }
}

TEST(LoopbackPeerTest, AConnectionOfOurOwnIsOurs) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = kLoopback;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(LoopbackPeer::OwnerOf(accepted), ::getuid());
    ::close(accepted);
    ::close(client);
    ::close(listener);
}

}  // namespace
