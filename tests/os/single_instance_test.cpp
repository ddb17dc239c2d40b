// SPDX-License-Identifier: MIT
#include "os/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "os/message_queue.h"
#include "tests/os/temp_folder.h"

namespace {

using Role = os::SingleInstance::Role;

// These tests play both sides of the single-instance protocol inside one process: a first copy
// takes the lock and listens on a socket, and other objects or raw connections act as later starts
// and tools. What arrives at the socket is queued as a message for a window, and the test thread
// dispatches it, so that thread stands for the window's. A message's wParam is a ticket with which
// the activation or request is fetched, once. Listening needs the first role and a window handle,
// and a client's result may be read only after its thread has been joined.
class Recorder : public os::MessageTarget {
  public:
    os::LResult HandleMessage(std::uint32_t message, os::WParam w, os::LParam l) override {
        received.push_back({0, message, w, l});
        return 0;
    }
    std::vector<os::Message> received;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    // Declared first and so destroyed last, after the queue and the window that the tests use with
    // it.
    testing_support::TempFolder dir;
    os::MessageQueue queue;
    Recorder window;
};

TEST_F(SingleInstanceTest, ASecondCopyFindsTheLockAndShowsTheFirst) {
    const os::WindowHandle handle = os::CreateWindowHandle(&window, queue);
    os::SingleInstance first("Varok Pro Gaming mouse", dir.Path());
    ASSERT_EQ(first.Acquire(), Role::kFirst);
    ASSERT_TRUE(first.StartListening(handle));
    EXPECT_EQ(first.LockPath(), dir / "Varok Pro Gaming mouse.lock");

    // Both objects live in one process, so the lock has to conflict between objects and not just
    // between processes.
    os::SingleInstance second("Varok Pro Gaming mouse", dir.Path());
    EXPECT_EQ(second.Acquire(), Role::kSecond);
    // The first copy answers once it has queued the message, so it is there now.
    ASSERT_TRUE(second.SignalFirstCopy());
    // Two signals give two messages; they are not merged into one.
    ASSERT_TRUE(second.SignalFirstCopy());
    queue.DispatchPending();
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].message, os::kMsgShowRunningCopy);
    EXPECT_NE(window.received[0].wParam, 0u) << "the ticket of its activation";
    EXPECT_EQ(window.received[0].lParam, 0);
    os::DestroyWindowHandle(handle);
}

// What the desktop launched the later start with reaches the first copy's window with 1281,
// once; a bare frame of an earlier version still shows it, without one.
TEST_F(SingleInstanceTest, ALaterStartHandsOnItsActivation) {
    const os::WindowHandle handle = os::CreateWindowHandle(&window, queue);
    os::SingleInstance first("app", dir.Path());
    ASSERT_EQ(first.Acquire(), Role::kFirst);
    ASSERT_TRUE(first.StartListening(handle));
    os::SingleInstance second("app", dir.Path());
    // Exactly at the limit, so this text must still arrive whole; the decoding test below covers
    // one character more.
    const std::string longest(os::kMaxActivationText, 'x');
    const os::Activation sent[] = {
        {"wayland-token-1", "host-1234-varok_TIME5678"},
        {"", ""},
        {longest, "id with \"quotes\""},
    };
    for (const os::Activation& a : sent) ASSERT_TRUE(second.SignalFirstCopy(a));
    queue.DispatchPending();
    ASSERT_EQ(window.received.size(), std::size(sent));
    for (std::size_t i = 0; i < std::size(sent); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window.received[i].message, os::kMsgShowRunningCopy);
        os::Activation got;
        ASSERT_TRUE(os::SingleInstance::TakeActivation(window.received[i].wParam, got));
        EXPECT_EQ(got.token, sent[i].token);
        EXPECT_EQ(got.startupId, sent[i].startupId);
        // The ticket was used up by the take above, so a second take finds nothing.
        EXPECT_FALSE(os::SingleInstance::TakeActivation(window.received[i].wParam, got));
    }
    os::Activation none;
    // Ticket 0 stands for no activation.
    EXPECT_FALSE(os::SingleInstance::TakeActivation(0, none));
    os::DestroyWindowHandle(handle);
}

TEST(ActivationTest, OnlyOneWholeActivationWithinTheLimitsDecodes) {
    const os::Activation a{"token", "id"};
    std::vector<std::uint8_t> bytes = a.Encode();
    os::Activation out{"kept", "kept"};
    ASSERT_TRUE(os::Activation::Decode(bytes, out));
    EXPECT_EQ(out.token, "token");
    EXPECT_EQ(out.startupId, "id");
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<std::uint8_t> tooLong =
        os::Activation{std::string(os::kMaxActivationText + 1, 'x'), ""}.Encode();
    std::vector<std::uint8_t> lying = bytes;
    lying[0] = 0xFF;  // a length beyond the payload
    // In turn: no bytes, the last byte missing, one byte too many, a token one character over the
    // limit, and a false length. Each must be refused with the output left as it was, so a caller
    // never sees half an activation.
    for (const auto& bad :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),
          longer, tooLong, lying}) {
        os::Activation kept{"kept", "kept"};
        EXPECT_FALSE(os::Activation::Decode(bad, kept));
        EXPECT_EQ(kept.token, "kept");
    }
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainWhenTheFirstCopyEnds) {
    {
        os::SingleInstance first("app", dir.Path());
        // The lock goes with the object at the end of this scope, without an explicit release.
        ASSERT_EQ(first.Acquire(), Role::kFirst);
    }
    os::SingleInstance next("app", dir.Path());
    EXPECT_EQ(next.Acquire(), Role::kFirst);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedCopyIsReplaced) {
    // A plain file at the socket's path is enough to make a bind fail, so StartListening has to
    // clear it away first. StopListening later removes the real socket.
    testing_support::WriteText(dir / "app.sock", "left over");
    const os::WindowHandle handle = os::CreateWindowHandle(&window, queue);
    os::SingleInstance first("app", dir.Path());
    ASSERT_EQ(first.Acquire(), Role::kFirst);
    ASSERT_TRUE(first.StartListening(handle));
    os::SingleInstance second("app", dir.Path());
    EXPECT_EQ(second.Acquire(), Role::kSecond);
    EXPECT_TRUE(second.SignalFirstCopy());
    first.StopListening();
    EXPECT_FALSE(std::filesystem::exists(dir / "app.sock"));
    os::DestroyWindowHandle(handle);
}

TEST_F(SingleInstanceTest, NoFirstCopyListeningMeansTheSignalFails) {
    os::SingleInstance first("app", dir.Path());
    ASSERT_EQ(first.Acquire(), Role::kFirst);  // still starting: no socket yet
    os::SingleInstance second("app", dir.Path());
    EXPECT_EQ(second.Acquire(), Role::kSecond);
    // Holding the lock is not enough: with nobody listening the signal must report failure.
    EXPECT_FALSE(second.SignalFirstCopy({}, 100));
}

TEST_F(SingleInstanceTest, OtherMessagesAndGarbageArePostedNowhere) {
    const os::WindowHandle handle = os::CreateWindowHandle(&window, queue);
    os::SingleInstance first("app", dir.Path());
    ASSERT_EQ(first.Acquire(), Role::kFirst);
    ASSERT_TRUE(first.StartListening(handle));
    for (const std::uint32_t message : {0x0012u, 1282u}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, first.SocketPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The message number goes in with its low byte first, so 1282 (0x0502) becomes 02 05; the
        // other ten bytes are zero.
        std::uint8_t frame[12] = {static_cast<std::uint8_t>(message),
                                  static_cast<std::uint8_t>(message >> 8)};
        ASSERT_EQ(::write(fd, frame, sizeof frame), 12);
        std::uint8_t ack = 0;
        // A read of 0 is the listener closing the connection. Waiting for it also means the frame
        // has been dealt with before the queue is checked.
        EXPECT_EQ(::read(fd, &ack, 1), 0) << "closed without an answer";
        ::close(fd);
    }
    queue.DispatchPending();
    EXPECT_TRUE(window.received.empty());
    os::DestroyWindowHandle(handle);
}

// A window that serves requests as the main window does.
class Server : public os::MessageTarget {
  public:
    // ServeRequest runs the callback with the request behind ticket w, and its result tells
    // whether the request was still there to be served. The payload is reversed, {1, 2, 3} to {3,
    // 2, 1}, so a reply that merely echoed the request would be noticed.
    os::LResult HandleMessage(std::uint32_t message, os::WParam w, os::LParam) override {
        if (message != os::kMsgLocalRequest) return 0;
        taken = os::SingleInstance::ServeRequest(w, [this](const os::LocalRequest& r) {
            servedOn = std::this_thread::get_id();
            seen.push_back(r);
            os::LocalReply reply{os::kLocalFirstOwnStatus, r.payload};
            std::reverse(reply.payload.begin(), reply.payload.end());
            return reply;
        });
        return 0;
    }
    std::vector<os::LocalRequest> seen;
    std::thread::id servedOn;
    bool taken = false;
};

class LocalRequestTest : public SingleInstanceTest {
  protected:
    void SetUp() override {
        handle = os::CreateWindowHandle(&server, queue);
        ASSERT_EQ(first.Acquire(), Role::kFirst);
        ASSERT_TRUE(first.StartListening(handle));
    }
    void TearDown() override {
        // The listener stops before the handle goes, so it cannot post to a window that no longer
        // exists. Some tests have already stopped it, so a second stop must do no harm.
        first.StopListening();
        os::DestroyWindowHandle(handle);
    }
    // Sends from a thread of its own, as another process would, while this thread is the
    // window's. Returns once the request is queued for the window.
    void SendInBackground(os::LocalRequest request) {
        // The thread writes result and reply, so join it before reading them. A previous client
        // must be joined or moved away before this assignment, since assigning over a joinable
        // std::thread ends the process.
        client = std::thread([this, request] {
            os::SingleInstance tool("app", dir.Path());
            result = tool.SendRequest(request, reply, 5000);
        });
        // Get blocks until the listener has posted the request, and takes it off the queue without
        // dispatching it; each test decides what happens to it.
        ASSERT_TRUE(queue.Get(pending));
        ASSERT_EQ(pending.message, os::kMsgLocalRequest);
    }

    Server server;
    os::WindowHandle handle = 0;
    // Built from the base class's folder, which exists before this member. The lock itself is
    // taken in SetUp.
    os::SingleInstance first{"app", dir.Path()};
    std::thread client;
    os::Message pending;
    os::SendResult result = os::SendResult::kNoProgram;
    os::LocalReply reply;
};

TEST_F(LocalRequestTest, ARequestIsServedOnTheWindowsThreadAndAnswered) {
    SendInBackground({7, {1, 2, 3}});
    // Dispatching must come before the join, because the client waits for the reply that the
    // handler produces here.
    os::DispatchMessage(pending);
    client.join();
    EXPECT_TRUE(server.taken);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].kind, 7);
    EXPECT_EQ(server.servedOn, std::this_thread::get_id());
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.status, os::kLocalFirstOwnStatus);
    EXPECT_EQ(reply.payload, (std::vector<std::uint8_t>{3, 2, 1}));
}

TEST_F(LocalRequestTest, ARequestStillQueuedWhenTheListenerStopsIsAnsweredAsNotDone) {
    SendInBackground({7, {1}});
    // Stopping answers the waiting client and withdraws its request, but the message already taken
    // from the queue still holds the ticket. Dispatching it afterwards finds nothing to serve.
    first.StopListening();
    client.join();
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.status, os::kLocalNotServed);
    os::DispatchMessage(pending);
    EXPECT_FALSE(server.taken);
    EXPECT_TRUE(server.seen.empty()) << "withdrawn requests are never carried out";
}

TEST_F(LocalRequestTest, FramesOfAnotherVersionOrBeyondTheLimitsAreNotServed) {
    struct Case {
        const char* name;
        std::uint16_t version;
        std::uint32_t length;
        std::uint16_t answer;  // 0xFFFF: closed without one
    } cases[] = {
        {"a later version", os::kLocalRequestVersion + 1, 4, os::kLocalUnsupported},
        {"an earlier version", os::kLocalRequestVersion - 1, 4, os::kLocalUnsupported},
        {"too long", os::kLocalRequestVersion, os::kMaxRequestPayload + 1, 0xFFFF},
        {"shorter than it says", os::kLocalRequestVersion, 100, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, first.SocketPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // Bytes 4 and 5 hold the version and bytes 8 to 11 the length, lowest byte first: 100
        // becomes 64 00 00 00 in hex. The frame is always 20 bytes, so a stated length of 100
        // promises more than is sent.
        std::uint8_t frame[20] = {'V', 'R', 'K', 'Q', static_cast<std::uint8_t>(c.version),
                                  0,   7,   0};
        for (int i = 0; i < 4; ++i) frame[8 + i] = static_cast<std::uint8_t>(c.length >> 8 * i);
        ASSERT_EQ(::write(fd, frame, sizeof frame), 20);
        // The listener waits for a stalled sender only for a while: this one says no more.
        ::shutdown(fd, SHUT_WR);
        std::uint8_t answer[16] = {};
        const ssize_t got = ::read(fd, answer, sizeof answer);
        if (c.answer == 0xFFFF) {
            // Either an end of file or an error will do: closing a local socket with unread bytes
            // can reach the peer as a reset.
            EXPECT_LE(got, 0);
        } else {
            ASSERT_EQ(got, 16);
            // Only the low byte of the status is compared.
            EXPECT_EQ(answer[6], c.answer);
        }
        ::close(fd);
    }
    queue.DispatchPending();
    EXPECT_TRUE(server.seen.empty());
}

// A connection of the test's own to the first copy's socket.
int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // EXPECT and not ASSERT, as ASSERT returns without a value and cannot be used in a function
    // that returns one. The caller closes the descriptor.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// A client that stalls part-way through its frame, and one whose request the window has not
// answered yet, hold up no other: a later request is handed to the window and answered first.
TEST_F(LocalRequestTest, ClientsAreServedSideBySide) {
    const int dripping = Connect(first.SocketPath());
    // Too few bytes for even the four that open a frame, so the listener is left waiting on this
    // connection for the rest of the test.
    ASSERT_EQ(::write(dripping, "VRK", 3), 3);

    SendInBackground({7, {1, 2}});
    const os::Message firstRequest = pending;
    // Moved out of the fixture so that both clients can wait at once, each with a reply and result
    // of its own.
    std::thread firstClient = std::move(client);
    os::LocalReply secondReply;
    os::SendResult secondResult = os::SendResult::kNoProgram;
    std::thread secondClient([&] {
        os::SingleInstance tool("app", dir.Path());
        secondResult = tool.SendRequest({8, {3}}, secondReply, 5000);
    });
    os::Message secondRequest;
    // The second request gets here although the first has been neither dispatched nor answered.
    ASSERT_TRUE(queue.Get(secondRequest));
    ASSERT_EQ(secondRequest.message, os::kMsgLocalRequest);
    os::DispatchMessage(secondRequest);
    secondClient.join();
    ASSERT_EQ(secondResult, os::SendResult::kAnswered);
    EXPECT_EQ(secondReply.payload, (std::vector<std::uint8_t>{3}));

    // The first ticket is still good after the second was answered, and its reply goes to its own
    // client: {1, 2} returns as {2, 1}.
    os::DispatchMessage(firstRequest);
    firstClient.join();
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.status, os::kLocalFirstOwnStatus);
    EXPECT_EQ(reply.payload, (std::vector<std::uint8_t>{2, 1}));
    ::close(dripping);
}

// Idle connections beyond the bound make room for a request, oldest first.
TEST_F(LocalRequestTest, IdleConnectionsBeyondTheBoundKeepNoRequestOut) {
    std::vector<int> idle;
    // Four connections more than the bound, all silent, so the request can only be accepted if
    // idle ones are dropped.
    for (std::size_t i = 0; i < os::kMaxLocalClients + 4; ++i)
        idle.push_back(Connect(first.SocketPath()));
    SendInBackground({7, {5}});
    os::DispatchMessage(pending);
    client.join();
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.payload, (std::vector<std::uint8_t>{5}));
    std::uint8_t byte = 0;
    EXPECT_EQ(::read(idle.front(), &byte, 1), 0) << "the oldest idle connection was closed";
    for (const int fd : idle) ::close(fd);
}

// A request taken by the window may be answered later, from the window's thread; one still
// unanswered when the listener stops is answered as unfinished, not as never done.
TEST_F(LocalRequestTest, ARequestTakenIsAnsweredLaterOrAsUnfinished) {
    SendInBackground({7, {1}});
    os::LocalRequest taken;
    ASSERT_TRUE(os::SingleInstance::TakeRequest(pending.wParam, taken));
    EXPECT_EQ(taken.kind, 7);
    // Taking hands the request over once, but the ticket stays valid for the one Answer that
    // follows.
    EXPECT_FALSE(os::SingleInstance::TakeRequest(pending.wParam, taken));
    os::SingleInstance::Answer(pending.wParam, {os::kLocalFirstOwnStatus + 1, {9}});
    client.join();
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.status, os::kLocalFirstOwnStatus + 1);
    EXPECT_EQ(reply.payload, (std::vector<std::uint8_t>{9}));

    SendInBackground({7, {2}});
    ASSERT_TRUE(os::SingleInstance::TakeRequest(pending.wParam, taken));
    // This request was taken but not answered, so the client hears kLocalUnfinished; one that was
    // never taken gets kLocalNotServed, as tested above.
    first.StopListening();
    client.join();
    ASSERT_EQ(result, os::SendResult::kAnswered);
    EXPECT_EQ(reply.status, os::kLocalUnfinished);
}

TEST_F(SingleInstanceTest, ARequestWithNoProgramListeningIsNotSent) {
    os::SingleInstance tool("app", dir.Path());
    os::LocalReply reply;
    EXPECT_EQ(tool.SendRequest({1, {}}, reply, 100), os::SendResult::kNoProgram);
}

TEST(SingleInstanceFolderTest, ThePrivateFallbackFolderIsOnlyOurs) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv may not outlive a change to the variable.
    const std::string keep = saved ? saved : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = os::SingleInstance::DefaultFolder();
    // Restored before the first ASSERT, which would leave the function and skip it on failure.
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    ASSERT_EQ(folder, "/tmp/varok-" + std::to_string(::getuid()) + "/");
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link in the folder's place would not pass
    // with its target's mode.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A runtime folder that another user owns or may write (one kept across su), or one too deep
// for the socket's address, is passed over for the private fallback; a fallback that another
// user made first, or that others may enter, is no folder at all. Owners other than ourselves
// need root to set up; without it those cases are left out.
TEST(SingleInstanceFolderTest, OnlyAFolderOfOursAloneThatHoldsTheSocketIsUsed) {
    testing_support::TempFolder dir;
    const std::string name = "Varok Pro Gaming mouse";
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    const bool root = ::geteuid() == 0;
    // The folder name alone takes 100 characters and the socket's file name another 27, beyond the
    // 108 bytes that a Linux socket address has for a path.
    const std::string deep = dir / (std::string(100, 'd') + "/");
    // All start as 0700. The wider modes are set by chmod afterwards, since the umask may strip
    // bits from the mode given to mkdir.
    for (const char* sub :
         {"mine", "others", "open", "fallback", "made-by-others", "open-fallback"})
        ASSERT_EQ(::mkdir((dir / sub).c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    ::chmod((dir / "open").c_str(), 0777);
    ::chmod((dir / "open-fallback").c_str(), 0755);
    if (root) {
        ASSERT_EQ(::chown((dir / "others").c_str(), 4321, 4321), 0);
        ASSERT_EQ(::chown((dir / "made-by-others").c_str(), 4321, 4321), 0);
    }
    // An empty chosen means that no folder is acceptable. Paths come back with one slash at the
    // end, whether or not the input had it, and a fallback that does not exist yet is accepted.
    struct Case {
        std::string runtime;  // empty: unset
        std::string fallback;
        std::string chosen;
        bool needsRoot;
    } cases[] = {
        {dir / "mine", dir / "fallback", dir / "mine/", false},
        {dir / "open", dir / "fallback", dir / "fallback/", false},
        {deep, dir / "fallback", dir / "fallback/", false},
        {dir / "others", dir / "fallback", dir / "fallback/", true},
        {"", dir / "made-by-others", "", true},
        {"", dir / "open-fallback", "", false},
        {"", dir / "new", dir / "new/", false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !root) continue;
        SCOPED_TRACE(c.runtime + " / " + c.fallback);
        if (c.runtime.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        }
        EXPECT_EQ(os::SingleInstance::DefaultFolder(name, c.fallback), c.chosen);
    }
    // Without a name the socket's length is nobody's concern.
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // The same deep folder that was passed over above is now returned unchanged, as there is no
    // socket name to fit in.
    EXPECT_EQ(os::SingleInstance::DefaultFolder({}, dir / "fallback"), deep);
    if (saved) {
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace
