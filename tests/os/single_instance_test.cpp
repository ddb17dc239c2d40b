#include "os/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "os/message_queue.h"
#include "tests/os/temp_folder.h"

namespace {

using Role = os::SingleInstance::Role;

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

    os::SingleInstance second("Varok Pro Gaming mouse", dir.Path());
    EXPECT_EQ(second.Acquire(), Role::kSecond);
    // The first copy answers once it has queued the message, so it is there now.
    ASSERT_TRUE(second.SignalFirstCopy());
    ASSERT_TRUE(second.SignalFirstCopy());
    queue.DispatchPending();
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].message, os::kMsgShowRunningCopy);
    EXPECT_EQ(window.received[0].wParam, 0u);
    EXPECT_EQ(window.received[0].lParam, 0);
    os::DestroyWindowHandle(handle);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainWhenTheFirstCopyEnds) {
    {
        os::SingleInstance first("app", dir.Path());
        ASSERT_EQ(first.Acquire(), Role::kFirst);
    }
    os::SingleInstance next("app", dir.Path());
    EXPECT_EQ(next.Acquire(), Role::kFirst);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedCopyIsReplaced) {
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
    EXPECT_FALSE(second.SignalFirstCopy(100));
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
        std::uint8_t frame[12] = {static_cast<std::uint8_t>(message),
                                  static_cast<std::uint8_t>(message >> 8)};
        ASSERT_EQ(::write(fd, frame, sizeof frame), 12);
        std::uint8_t ack = 0;
        EXPECT_EQ(::read(fd, &ack, 1), 0) << "closed without an answer";
        ::close(fd);
    }
    queue.DispatchPending();
    EXPECT_TRUE(window.received.empty());
    os::DestroyWindowHandle(handle);
}

TEST(SingleInstanceFolderTest, ThePrivateFallbackFolderIsOnlyOurs) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = os::SingleInstance::DefaultFolder();
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    ASSERT_EQ(folder, "/tmp/varok-" + std::to_string(::getuid()) + "/");
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
