// SPDX-License-Identifier: MIT
#include "app/openrgb_server.h"

#include "os/byte_order.h"
#include "os/clock.h"
#include "os/product.h"
#include "os/trace.h"

namespace app {

// Turns the bytes of OpenRGB clients into profile edits, split over two threads. On the listener's
// thread, input gathers per client until a packet is whole; each request is then answered, or its
// changes are queued under mutex_ and one message is posted to the window. On the UI thread
// OnChanges empties that queue into the profile and either applies at once or arms a timer, so
// that a burst of packets shares one apply.
OpenRgbServer::OpenRgbServer(device::DeviceHub& hub, os::WindowHandle window, os::Clock& clock,
                             std::function<void()> followAndApply)
    : hub_(hub), window_(window), clock_(clock), followAndApply_(std::move(followAndApply)) {}

// server_ is declared before clients_, mutex_ and pending_, so those would be destroyed first
// while its callbacks, which capture this, could still use them.
OpenRgbServer::~OpenRgbServer() {
    Stop();
}

os::LoopbackServer::Outcome OpenRgbServer::Start(std::uint16_t port) {
    const os::LoopbackServer::Outcome outcome = server_.Start(
        port, {[this](int fd, std::span<const std::uint8_t> bytes,
                      std::vector<std::uint8_t>& reply) { return Received(fd, bytes, reply); },
               [this](int fd) {
                   // A later connection can get the same fd number and must not inherit this
                   // client's leftover input or version.
                   clients_.erase(fd);
                   Hand({}, true);
               }});
    if (outcome == os::LoopbackServer::Outcome::kListening)
        os::Trace("OpenRGB server listening on 127.0.0.1:%u\n", server_.Port());
    else if (outcome == os::LoopbackServer::Outcome::kPortTaken)
        os::Trace("OpenRGB server: port %u is taken\n", port);
    else
        os::Trace("OpenRGB server: cannot listen\n");
    return outcome;
}

void OpenRgbServer::Stop() {
    server_.Stop();
    // Until the server has stopped, clients_ belongs to the listener's thread, hence the order.
    clients_.clear();
    if (timerArmed_) {
        os::KillTimer(window_, kTimerOpenRgbApply);
        timerArmed_ = false;
    }
}

// A read can end anywhere in a packet, so whole packets are served and the tail is kept. With the
// protocol's 16-byte header, 40 bytes that hold a packet of 4 data bytes and then a header
// announcing 10 move `at` to 20; the other 20 bytes wait for 6 more.
bool OpenRgbServer::Received(int fd, std::span<const std::uint8_t> bytes,
                             std::vector<std::uint8_t>& reply) {
    Client& client = clients_[fd];
    client.input.insert(client.input.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    bool keep = true;
    while (keep && client.input.size() - at >= device::kOpenRgbHeaderSize) {
        const auto rest = std::span<const std::uint8_t>(client.input).subspan(at);
        device::OpenRgbHeader header;
        const auto check = device::OpenRgbProtocol::ParseHeader(rest, header);
        if (check != device::OpenRgbProtocol::HeaderCheck::kOk) {
            os::Trace("OpenRGB server: closed a client: %s\n",
                      check == device::OpenRgbProtocol::HeaderCheck::kTooLarge ? "packet too large"
                      : check == device::OpenRgbProtocol::HeaderCheck::kBadMagic
                          ? "not a packet"
                          : "undefined request");
            keep = false;
            break;
        }
        // The loop condition guarantees a full header, so the subtraction cannot wrap.
        if (rest.size() - device::kOpenRgbHeaderSize < header.size) break;
        keep = Serve(client, header, rest.subspan(device::kOpenRgbHeaderSize, header.size), reply);
        at += device::kOpenRgbHeaderSize + header.size;
    }
    // Erased only after the loop, since `rest` and the data given to Serve are views into this
    // buffer.
    client.input.erase(client.input.begin(),
                       client.input.begin() + static_cast<std::ptrdiff_t>(at));
    return keep;
}

// Returns false only when the request cannot be parsed; one that needs no answer leaves `reply` as
// it was and returns true. Parsing depends on the version agreed with this client, which is 0
// until it asks for one.
bool OpenRgbServer::Serve(Client& client, const device::OpenRgbHeader& header,
                          std::span<const std::uint8_t> data, std::vector<std::uint8_t>& reply) {
    device::OpenRgbRequest request;
    if (!device::OpenRgbProtocol::ParseRequest(header, data, client.version, request)) {
        os::Trace(
            "OpenRGB server: closed a client: request %u malformed or for no such "
            "controller\n",
            header.id);
        return false;
    }
    std::vector<std::uint8_t> answer;
    std::uint8_t word[4] = {};
    using Kind = device::OpenRgbRequest::Kind;
    switch (request.kind) {
        case Kind::kControllerCount:
            os::PutLe32(word, 0, 1);
            answer = device::OpenRgbProtocol::Packet(device::OpenRgbPacket::kControllerCount, word);
            break;
        case Kind::kProtocolVersion:
            // The agreed version is kept for this client's later requests, while the answer states
            // the server's own.
            client.version = device::OpenRgbProtocol::AgreedVersion(request.version);
            os::PutLe32(word, 0, device::kOpenRgbVersion);
            answer = device::OpenRgbProtocol::Packet(device::OpenRgbPacket::kProtocolVersion, word);
            break;
        case Kind::kControllerData: {
            model::ProfileSettings current;
            {
                device::DeviceState& state = hub_.State();
                std::lock_guard lock(state.mutex);
                // With changes that wait for the UI thread on top, a client reads back what
                // it has just set.
                if (state.current != nullptr) current = *state.current;
            }
            {
                // Taken after the state's lock is released, so the two are never nested here. The
                // changes go into the local copy only; OnChanges edits the profile itself.
                std::lock_guard lock(mutex_);
                for (const device::SettingChange& change : pending_)
                    if (change.FitsIn(current)) change.ApplyTo(current);
            }
            answer =
                device::OpenRgbProtocol::Packet(device::OpenRgbPacket::kControllerData,
                                                device::OpenRgbProtocol::ControllerData(
                                                    current, os::kProductString, request.version));
            break;
        }
        case Kind::kChanges:
            Hand(std::move(request.changes), false);
            break;
        case Kind::kIgnored:
            break;
    }
    reply.insert(reply.end(), answer.begin(), answer.end());
    return true;
}

// posted_ keeps at most one message under way: three packets before the UI thread gets to run
// leave their changes in pending_, in order, and one message. clientGone_ is only ever raised
// here, so a later call with false does not lose a departure.
void OpenRgbServer::Hand(std::vector<device::SettingChange> changes, bool clientGone) {
    std::lock_guard lock(mutex_);
    pending_.insert(pending_.end(), changes.begin(), changes.end());
    clientGone_ = clientGone_ || clientGone;
    if (posted_) return;
    posted_ = true;
    os::PostMessage(window_, kMsgOpenRgbChanges, 0, 0);
}

void OpenRgbServer::OnChanges() {
    std::vector<device::SettingChange> changes;
    bool gone = false;
    {
        std::lock_guard lock(mutex_);
        changes.swap(pending_);
        gone = clientGone_;
        clientGone_ = false;
        // Cleared under the same lock as the swap, so a change queued after it posts a message of
        // its own.
        posted_ = false;
    }
    bool changed = false;
    {
        device::DeviceState& state = hub_.State();
        std::lock_guard lock(state.mutex);
        for (const device::SettingChange& change : changes) {
            // Checked one by one against the profile as it now stands, which earlier changes of
            // this batch may have altered.
            if (state.current == nullptr || !change.FitsIn(*state.current)) continue;
            // Into the profile itself, not a copy taken earlier: the apply sends the current
            // stage as the profile holds it when it runs.
            change.ApplyTo(*state.current);
            changed = true;
        }
    }
    // A timer already armed covers these changes too, as its apply comes after them.
    if (changed && !timerArmed_) {
        const std::uint64_t now = clock_.NowMs();
        // With the last apply at 10000 ms, a change at 10200 arms the timer for 300 ms and one at
        // 10500 applies at once. applied_ covers the first apply, when lastApplyMs_ is still 0 and
        // a low clock would look recent.
        if (!applied_ || now - lastApplyMs_ >= kOpenRgbApplyMs) {
            FollowAndApply();
        } else {
            os::SetTimer(window_, kTimerOpenRgbApply,
                         static_cast<std::uint32_t>(kOpenRgbApplyMs - (now - lastApplyMs_)));
            timerArmed_ = true;
        }
    }
    // Not tied to `changed`, because earlier batches were applied without a save.
    if (gone) hub_.SaveProfiles();
}

bool OpenRgbServer::OnTimer(std::uintptr_t id) {
    if (id != kTimerOpenRgbApply) return false;
    // Ended at its first tick, as one apply takes in everything gathered so far.
    os::KillTimer(window_, kTimerOpenRgbApply);
    timerArmed_ = false;
    FollowAndApply();
    return true;
}

void OpenRgbServer::FollowAndApply() {
    lastApplyMs_ = clock_.NowMs();
    applied_ = true;
    followAndApply_();
}

}  // namespace app
