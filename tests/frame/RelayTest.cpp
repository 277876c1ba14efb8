/*
 * Tests the relay path by which another local process sends a message id with two 32-bit arguments
 * to the running instance over a local socket. RelayGuard::accepts is first checked on its own
 * against a table of limits. The fixture tests start the frame, send requests through relay(), and
 * check the returned status and result along with their effects on pages, the click log, the area
 * config file and the library trace. The last tests drive the InstanceServer with a raw Unix
 * socket to cover a sender vanishing during a nested event loop, and a peer of another user being
 * refused.
 */
#include "FrameTestSupport.h"
#include "InstanceServer.h"
#include "RelayClient.h"
#include "RelayGuard.h"
#include "UniqueFd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <future>
#include <unistd.h>

namespace {

// Packs the width into the high 16 bits and the height into the low 16 bits, as the resize message
// carries them; size(200, 100) is 200 * 65536 + 100 = 13107300.
std::uint32_t size(std::uint32_t width, std::uint32_t height)
{
    return width << 16 | height;
}

TEST(RelayGuard, AcceptsOnlyTheRelayedMessagesWithArgumentsInRange)
{
    RelayGuard::Limits limits;
    // Page 1 starts at (150, 40), so the largest size it may take is 3200 - 150 = 3050 wide and
    // 1080 - 40 = 1040 high, which the offset rows check from both sides.
    limits.pages = {RECT{0, 0, 150, 150}, RECT{150, 40, 300, 190}};
    // Zone 0 allows channels 0 to 3 and zone 1 only channel 0; zone 2 does not exist.
    limits.channelsPerZone = {4, 1};
    limits.desktop = RECT{-1280, 0, 1920, 1080}; // 3200 by 1080
    const struct
    {
        const char* name;
        std::uint32_t message, wParam, lParam;
        bool accepted;
    } cases[] = {
        {"resize last page", 0x4D2, 1, size(200, 100), true},
        {"resize missing page", 0x4D2, 2, size(200, 100), false},
        {"resize to zero width", 0x4D2, 0, size(0, 100), false},
        {"resize to zero height", 0x4D2, 0, size(200, 0), false},
        // The page stays within the desktop's size from the output window's corner.
        {"resize to the desktop's size", 0x4D2, 0, size(3200, 1080), true},
        {"resize one past the desktop's width", 0x4D2, 0, size(3201, 100), false},
        {"resize one past the desktop's height", 0x4D2, 0, size(100, 1081), false},
        {"offset page to the desktop's edges", 0x4D2, 1, size(3050, 1040), true},
        {"offset page one past the desktop's edge", 0x4D2, 1, size(3051, 100), false},
        {"offset page one below the desktop's edge", 0x4D2, 1, size(100, 1041), false},
        {"resize to the largest size a frame holds", 0x4D2, 0, size(65535, 65535), false},
        {"last channel of zone 0", 0x4D3, 0, 3, true},
        {"channel past zone 0", 0x4D3, 0, 4, false},
        {"channel past zone 1", 0x4D3, 1, 1, false},
        {"missing zone", 0x4D3, 2, 0, false},
        {"click on the left screen", 0x4D5, static_cast<std::uint32_t>(-1280), 0, true},
        {"click left of the desktop", 0x4D5, static_cast<std::uint32_t>(-1281), 0, false},
        {"click below the desktop", 0x4D5, 10, 1080, false},
        {"area changed", 0x608, 0, 0, true},
        {"area changed with arguments", 0x608, 1, 0, false},
        {"another message", 0x4D4, 0, 0, false},
        {"quit", 0x12, 0, 0, false},
    };
    // Each row is checked on its own, and its name is streamed so a failure names the row.
    for (const auto& c : cases)
        EXPECT_EQ(RelayGuard::accepts(c.message, c.wParam, c.lParam, limits), c.accepted) << c.name;
}

class Relay : public FrameFixture
{
protected:
    void addPage() { m_view.AddPage(0); }
};

TEST_F(Relay, PageResizeTakesWidthFromTheHighWordAndRefusesMissingPages)
{
    start();
    addPage();
    // With a single page, index 1 is missing, so the request comes back with result -1.
    const auto refused = relay(0x4D2, 1, size(200, 100));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, -1);

    const auto handled = relay(0x4D2, 0, size(200, 100));
    ASSERT_TRUE(handled);
    EXPECT_EQ(handled->status, RelayProtocol::Status::Handled);
    EXPECT_EQ(handled->result, 0);
    PAGEINFO page;
    m_view.program().GetPage(page, 0);
    EXPECT_EQ(page.rcPage.right - page.rcPage.left, 200);
    EXPECT_EQ(page.rcPage.bottom - page.rcPage.top, 100);
}

TEST_F(Relay, APageLargerThanTheDesktopIsRefusedAndChangesNothing)
{
    start();
    addPage();
    PAGEINFO before;
    m_view.program().GetPage(before, 0);
    // Both the largest packed size and a width one past the accepted 1920 are refused, and the
    // page's rectangle is left as it was.
    EXPECT_EQ(relay(0x4D2, 0, size(65535, 65535))->result, -1);
    EXPECT_EQ(relay(0x4D2, 0, size(1921, 10))->result, -1);
    PAGEINFO page;
    m_view.program().GetPage(page, 0);
    EXPECT_EQ(page.rcPage, before.rcPage);
    EXPECT_EQ(relay(0x4D2, 0, size(1920, 1080))->result, 0);
}

TEST_F(Relay, ClicksOffTheDesktopAndOtherMessagesAreRefused)
{
    start();
    // An x of 5000 lies off the desktop, so only the second click reaches the window and is
    // logged.
    EXPECT_EQ(relay(0x4D5, 5000, 10)->result, -1);
    EXPECT_EQ(relay(0x4D5, 100, 200)->result, 0);
    EXPECT_EQ(m_window.events.filter(QStringLiteral("click")), QStringList{QStringLiteral("click 100,200")});
    const auto other = relay(0x10, 0, 0); // WM_CLOSE is not relayed
    ASSERT_TRUE(other);
    // A message outside the relayed set gets the Refused status rather than a handled reply with
    // result -1.
    EXPECT_EQ(other->status, RelayProtocol::Status::Refused);
}

TEST_F(Relay, AreaChangeWritesAreaConfigAndTellsTheLibraryOnlyWhenTheOutputMoved)
{
    start();
    addPage();
    // Moving the output makes the first area change write area.cfg and call UpdateAreaRect once;
    // the second change finds the output unmoved, so it writes no file and the trace count stays
    // at 1.
    m_output.screen = RECT{0, 0, 320, 160};
    EXPECT_EQ(relay(0x608, 0, 0)->result, 0);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    EXPECT_EQ(trace().filter(QStringLiteral("UpdateAreaRect")).size(), 1);
    QFile::remove(folder() + QStringLiteral("area.cfg"));
    EXPECT_EQ(relay(0x608, 0, 0)->result, 0);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    EXPECT_EQ(trace().filter(QStringLiteral("UpdateAreaRect")).size(), 1);
}

TEST_F(Relay, ChannelSelectionNeedsTheZoneAndChannelOfTheLampLayout)
{
    start();
    // Without chl.cfg there is no zone to select.
    EXPECT_EQ(relay(0x4D3, 0, 0)->result, -1);
    // Once a lamp layout is loaded, channel 2 of zone 0 is accepted and stored in the frame's test
    // state.
    loadChannels(3);
    EXPECT_EQ(relay(0x4D3, 0, 2)->result, 0);
    EXPECT_EQ(m_frame->testState().m_nTestZone, 0);
    EXPECT_EQ(m_frame->testState().m_nTestChannel, 2);
    EXPECT_EQ(m_output.refreshes, 0) << "the dots are hidden: no repaint";
}

TEST_F(Relay, ASenderThatGoesAwayWhileItsRequestWaitsInABoxGetsNoReplyAndOthersAreStillServed)
{
    start();
    InstanceServer* server = m_app->instanceServer();
    const QByteArray path = QFile::encodeName(server->socketPath());
    // A raw socket is used instead of relay() so the test decides when the sender's side closes.
    const UniqueFd sender(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(sender.valid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialised and at most size - 1 bytes are copied, so the path stays
    // zero-terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(sender.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    int handled = 0;
    bool connectionGone = false;
    // Only the first call acts as a modal box; later calls return 7 so the final reply proves the
    // handler ran again.
    server->setRelay({0x608}, [&](std::uint32_t, std::uint32_t, std::uint32_t) {
        if (++handled > 1)
            return 7;
        // As an error box does: a nested event loop, during which the sender goes away and
        // its connection is freed.
        QPointer<QLocalSocket> connection = server->findChild<QLocalSocket*>();
        ::shutdown(sender.get(), SHUT_RDWR);
        // The nested loop runs until the QPointer clears, that is until the server has deleted the
        // connection; processEvents does not run deferred deletions, so they are sent explicitly.
        QEventLoop box;
        // The 30-second deadline turns a connection that is never freed into a failure rather than
        // a hang.
        QDeadlineTimer deadline(30000);
        while (connection && !deadline.hasExpired()) {
            box.processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        connectionGone = !connection;
        return 0;
    });
    const QByteArray request = RelayProtocol::encodeRequest({0x608, 0, 0});
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
    ASSERT_EQ(::send(sender.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL),
              request.size());
    QDeadlineTimer deadline(30000);
    // The outer loop pumps events until the server has read the request and entered the handler.
    while (handled == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(handled, 1);
    EXPECT_TRUE(connectionGone) << "the sender's connection outlived the box";

    // The server goes on serving other senders.
    const auto reply = relay(0x608, 0, 0);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, 7);
}

TEST_F(Relay, ASenderOfAnotherUserCannotConnect)
{
    start();
    // Allowing only a user id other than our own makes the server refuse the connection and count
    // it.
    m_app->instanceServer()->setAllowedUser(::getuid() + 1);
    EXPECT_FALSE(relay(0x608, 0, 0));
    EXPECT_EQ(m_app->instanceServer()->refusedPeers(), 1);
}

} // namespace
