// SPDX-License-Identifier: MIT
// The hidapi boundary of the emulated mouse: enumeration, handles, and the reports that reach
// the firmware through the cable's and the receivers' interfaces.
#include "emu/emulated_mouse.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>

#include "emu/emulated_mouse_impl.h"

namespace emu {

namespace {

// Lists, opens, writes to and reads from the nodes of one in-memory table, in the manner of
// hidapi. A handle works until it is closed or its node goes away, and the calls that move reports
// check this under the shared mutex first. A host's report is logged, handed to the firmware model
// and recorded; an answer goes into the queue of each live handle on the node, where Read finds
// it. Both write paths release the mutex before they call UnplugIfDue, as the recorded report may
// have made an unplug due.
wchar_t* CopyWide(const std::wstring& s) {
    auto* out = new wchar_t[s.size() + 1];
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Builds one list entry for one usage of a node. The value initialization leaves next null, which
// ends the list until Enumerate links another entry. The path and the three strings are separate
// new[] blocks, and FreeEnumeration must release the same four.
hid_device_info* MakeInfo(const HidNode& node, const HidNode::Usage& usage) {
    auto* info = new hid_device_info{};
    info->path = new char[node.path.size() + 1];
    std::memcpy(info->path, node.path.c_str(), node.path.size() + 1);
    info->vendor_id = node.vendorId;
    info->product_id = node.productId;
    info->serial_number = CopyWide(L"");
    info->release_number = 0x0100;
    info->manufacturer_string = CopyWide(L"Varok");
    info->product_string = CopyWide(node.product);
    info->usage_page = usage.page;
    info->usage = usage.usage;
    info->interface_number = node.interfaceNumber;
    info->bus_type = node.bus;
    return info;
}

}  // namespace

// A zero vendor or product id matches any. The result has one entry per collection, not per node,
// so a receiver node with two collections appears twice with the same path. Entries follow the
// order of the Node enum, on which callers that take the first match depend. The caller releases
// the list with FreeEnumeration.
hid_device_info* EmulatedMouse::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(impl_->mutex);
    hid_device_info* head = nullptr;
    // tail points at the link to fill next: first head itself, then the next field of the last
    // entry. This keeps node order and needs no special case for the first entry.
    hid_device_info** tail = &head;
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        const HidNode& n = impl_->nodes[i];
        if (!impl_->present[i]) continue;
        if ((vendorId != 0 && n.vendorId != vendorId) ||
            (productId != 0 && n.productId != productId))
            continue;
        for (const HidNode::Usage& u : n.collections) {
            *tail = MakeInfo(n, u);
            tail = &(*tail)->next;
        }
    }
    return head;
}

void EmulatedMouse::FreeEnumeration(hid_device_info* list) {
    while (list != nullptr) {
        // The link is read before its entry is deleted. A null list is accepted and does nothing.
        hid_device_info* next = list->next;
        delete[] list->path;
        delete[] list->serial_number;
        delete[] list->manufacturer_string;
        delete[] list->product_string;
        delete list;
        list = next;
    }
}

hid_device* EmulatedMouse::OpenPath(const char* path) {
    if (path == nullptr) return nullptr;
    std::lock_guard lock(impl_->mutex);
    // Recorded before the lookup, so attempts on absent, denied or unknown paths are kept too.
    impl_->openAttempts.emplace_back(path);
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        if (!impl_->present[i] || impl_->nodes[i].path != path) continue;
        if (impl_->denied.count({impl_->nodes[i].transport, impl_->nodes[i].interfaceNumber}) != 0)
            return nullptr;
        auto* d = new hid_device_;
        d->node = i;
        // Alive compares this number with the node's current one. An unplug and a replug each
        // raise it, so a handle from before them stays dead even though the same path is present
        // again.
        d->generation = impl_->generation[i];
        impl_->handles.insert(d);
        return d;
    }
    return nullptr;
}

// Returns kNotANode for a path that is not served here, which is distinct from -1 with errno set
// for a node that is absent or denied. On success the caller owns the returned descriptor, and the
// other end stays in nodeFiles.
int EmulatedMouse::OpenNodeFile(const char* path, int flags) {
    if (path == nullptr) return kNotANode;
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        // The cable's configuration interface is a real node of its own.
        if (i == kCableConfig || impl_->nodes[i].path != path) continue;
        if (!impl_->present[i]) {
            errno = ENOENT;
            return -1;
        }
        if (impl_->denied.count({impl_->nodes[i].transport, impl_->nodes[i].interfaceNumber}) !=
            0) {
            errno = EACCES;
            return -1;
        }
        // A socket pair of packets: one report a read, a hang-up when the emulator closes its
        // end, and a send that fails once the opener has closed theirs.
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return -1;
        // The emulator's end never blocks, whatever flags the opener passed, as Queue sends to it
        // with the mutex held.
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        if ((flags & O_NONBLOCK) != 0) fcntl(ends[0], F_SETFL, O_NONBLOCK);
        // The pair was created close-on-exec, so the flag is taken off again for an opener that
        // did not ask for it.
        if ((flags & O_CLOEXEC) == 0) fcntl(ends[0], F_SETFD, 0);
        impl_->nodeFiles[i].push_back(ends[1]);
        return ends[0];
    }
    return kNotANode;
}

// Counts the files still open and drops the others on the way, so the call changes nodeFiles
// although it is const.
std::size_t EmulatedMouse::OpenNodeFileCount() const {
    std::lock_guard lock(impl_->mutex);
    std::size_t open = 0;
    for (std::vector<int>& files : impl_->nodeFiles) {
        for (auto it = files.begin(); it != files.end();) {
            // The opener's end closed: the emulator's end hangs up.
            pollfd p{*it, 0, 0};
            // With no events requested, poll still reports a hang-up, and the zero timeout makes
            // it return at once.
            if (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0) {
                close(*it);
                it = files.erase(it);
            } else {
                ++open;
                ++it;
            }
        }
    }
    return open;
}

// Takes the first present node that matches. A zero product id matches any product, while the
// vendor id must be equal, unlike in Enumerate. If that node is denied the result is null, and
// later matches are not tried.
hid_device* EmulatedMouse::Open(std::uint16_t vendorId, std::uint16_t productId) {
    std::string path;
    {
        // The block ends the lock before OpenPath, which locks the same non-recursive mutex
        // itself.
        std::lock_guard lock(impl_->mutex);
        for (std::size_t i = 0; i < impl_->nodes.size() && path.empty(); ++i)
            if (impl_->present[i] && impl_->nodes[i].vendorId == vendorId &&
                (productId == 0 || impl_->nodes[i].productId == productId))
                path = impl_->nodes[i].path;
    }
    return path.empty() ? nullptr : OpenPath(path.c_str());
}

void EmulatedMouse::Close(hid_device* device) {
    std::lock_guard lock(impl_->mutex);
    // Erasing comes first and doubles as the check: an unknown, null or already closed handle is
    // not in the set and is never dereferenced.
    if (impl_->handles.erase(device) == 0) return;
    if (device->info != nullptr) FreeEnumeration(device->info);
    delete device;
    // Wakes a Read that is blocked on this handle. Its predicate looks the address up in the set
    // before touching the handle, so it ends with -1.
    impl_->input.notify_all();
}

// Takes output reports, which only the command and status interfaces of the two 4K receivers
// accept. The return value is the full length once the report is delivered, even if the firmware
// rejects it, and -1 if it is not.
int EmulatedMouse::Write(hid_device* device, const std::uint8_t* data, std::size_t length) {
    const int result = [&] {
        std::lock_guard lock(impl_->mutex);
        if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
        const std::size_t node = device->node;
        if (node != k4kA && node != k4kB && node != k4kA2 && node != k4kB2) return -1;
        // LogWrite must come before the firmware sees the report, as it decides whether an
        // injected failure swallows it. A lost report is still recorded, and so still counts
        // towards an armed unplug.
        if (!impl_->LogWrite(device, false, data, length)) {
            impl_->Received(device, data, length, "lost on the way: never reached the mouse");
            return -1;
        }
        if (IsIdleUnit(node)) {
            impl_->Received(device, data, length, "second receiver, not linked: ignored");
            return static_cast<int>(length);
        }
        auto reply = impl_->firmware.AnswerWrappedQuery({data, length});
        impl_->Received(
            device, data, length,
            impl_->firmware.Describe(
                {data, length}, reply ? Firmware::Outcome::kAccepted : Firmware::Outcome::kRejected,
                true));
        if (reply) {
            // The receiver first echoes the wrapped query, then sends the answer; the host
            // reads twice and keeps the second.
            std::vector<std::uint8_t> echo(data, data + std::min(length, kChunkLength));
            // The echo has a fixed size: a shorter query is padded with zeros, a longer one was
            // cut by the min above.
            echo.resize(kChunkLength, 0);
            impl_->Queue(node, echo);
            impl_->Queue(node, *reply);
        }
        return static_cast<int>(length);
    }();
    // Reached on every path through the lambda, after its lock_guard has released the mutex.
    UnplugIfDue();
    return result;
}

// Takes feature reports, which go to the cable's configuration interface or to a 2.4 GHz receiver.
// Over the cable the firmware's verdict is not reported back to the host.
int EmulatedMouse::SendFeatureReport(hid_device* device, const std::uint8_t* data,
                                     std::size_t length) {
    const int result = [&] {
        std::lock_guard lock(impl_->mutex);
        if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
        const std::size_t node = device->node;
        if (node != kCableConfig && node != kReceiverNode && node != kReceiverNode2) return -1;
        if (!impl_->LogWrite(device, true, data, length)) {
            impl_->Received(device, data, length, "lost on the way: never reached the mouse");
            return -1;
        }
        if (node == kReceiverNode2) {
            impl_->Received(device, data, length, "second receiver, not linked: ignored");
            return static_cast<int>(length);
        }
        const Firmware::Outcome outcome = impl_->firmware.Write({data, length});
        impl_->Received(device, data, length, impl_->firmware.Describe({data, length}, outcome));
        // Only the linked receiver acknowledges, and only an accepted report. The acknowledgement
        // is an input report that starts 03 67 50 00 00, so the host finds it with Read, not in
        // this call's result.
        if (node == kReceiverNode && outcome == Firmware::Outcome::kAccepted &&
            !impl_->withholdAcks)
            impl_->Queue(kReceiverNode, Status(kEventAck, 0, 0));
        return static_cast<int>(length);
    }();
    UnplugIfDue();
    return result;
}

// data[0] names the report wanted on entry, and the reply overwrites the buffer from that byte on.
int EmulatedMouse::GetFeatureReport(hid_device* device, std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(impl_->mutex);
    if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
    if (device->node != kCableConfig && device->node != kReceiverNode) return -1;
    std::vector<std::uint8_t> reply;
    auto planted = impl_->nextReply.find(data[0]);
    if (planted != impl_->nextReply.end()) {
        // A planted reply serves one request and is then gone. An empty one makes that single
        // request fail with -1.
        reply = std::move(planted->second);
        impl_->nextReply.erase(planted);
    } else {
        reply = impl_->firmware.Reply(data[0]);
    }
    if (reply.empty()) return -1;
    const std::size_t n = std::min(length, reply.size());
    std::memcpy(data, reply.data(), n);
    return static_cast<int>(n);
}

// A negative timeout waits without limit, zero only looks, and a positive one is in milliseconds.
// Returns the bytes copied, 0 if no report came, or -1 if the handle is or becomes dead.
int EmulatedMouse::Read(hid_device* device, std::uint8_t* data, std::size_t length, int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    if (data == nullptr || !impl_->Alive(device)) return -1;
    // Death of the handle also ends the wait. Alive is tested first, so the input queue of a
    // closed handle is not touched.
    auto ready = [&] { return !impl_->Alive(device) || !device->input.empty(); };
    if (timeoutMs < 0) {
        impl_->input.wait(lock, ready);
    } else if (timeoutMs > 0) {
        impl_->input.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    // Tested again because the mutex was released during the wait, and Close may have deleted the
    // handle meanwhile.
    if (!impl_->Alive(device)) return -1;
    if (device->input.empty()) return 0;
    std::vector<std::uint8_t> report = std::move(device->input.front());
    device->input.pop_front();
    // One call takes one report. What does not fit into length is lost, as the report has left the
    // queue.
    const std::size_t n = std::min(length, report.size());
    if (n > 0) std::memcpy(data, report.data(), n);
    return static_cast<int>(n);
}

int EmulatedMouse::ReadDefault(hid_device* device, std::uint8_t* data, std::size_t length) {
    bool nonblocking;
    {
        // The flag is copied out under the lock, which must be released before Read takes it.
        // Membership is enough here, since Read itself turns away a handle whose node is gone.
        std::lock_guard lock(impl_->mutex);
        if (impl_->handles.count(device) == 0) return -1;
        nonblocking = device->nonblocking;
    }
    return Read(device, data, length, nonblocking ? 0 : -1);
}

int EmulatedMouse::SetNonblocking(hid_device* device, int nonblock) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->handles.count(device) == 0) return -1;
    device->nonblocking = nonblock != 0;
    return 0;
}

// The entry is built once from the node's first collection and kept in the handle. It belongs to
// the handle and is released by Close, so the caller must not free it.
hid_device_info* EmulatedMouse::DeviceInfo(hid_device* device) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->handles.count(device) == 0) return nullptr;
    if (device->info == nullptr) {
        const HidNode& n = impl_->nodes[device->node];
        device->info = MakeInfo(n, n.collections.front());
    }
    return device->info;
}

}  // namespace emu
