#include "Engine.h"

#include "EffectFileFixture.h"
#include "ItemResources.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "Reaper.h"
#include "ResourceProbe.h"
#include "Surface.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace {

using Played = CEngineItem::PlayedItem;
// Generous: the thread sanitizer and a busy machine slow everything down.
constexpr std::chrono::seconds kDeadline{30};

// What the workers reported, in the order they reported it. Any thread.
class PlayLog
{
public:
    CEngineItem::ItemObserver observer()
    {
        return [this](const Played& played) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_entries.push_back(played);
            }
            m_changed.notify_all();
        };
    }

    // The entries of one window once `done` holds for them; fails the test on time-out.
    std::vector<Played> waitFor(int page, int window,
                                const std::function<bool(const std::vector<Played>&)>& done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<Played> entries;
        const bool met = m_changed.wait_for(lock, kDeadline, [&] {
            entries = ofLocked(page, window);
            return done(entries);
        });
        EXPECT_TRUE(met) << "window " << page << "/" << window << " did not get there; it played "
                         << entries.size() << " item(s)";
        return entries;
    }
    std::vector<Played> waitForCount(int page, int window, std::size_t count)
    {
        return waitFor(page, window,
                       [count](const std::vector<Played>& entries) { return entries.size() >= count; });
    }
    std::vector<Played> of(int page, int window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ofLocked(page, window);
    }

private:
    std::vector<Played> ofLocked(int page, int window) const
    {
        std::vector<Played> result;
        for (const Played& played : m_entries) {
            if (played.page == page && played.window == window)
                result.push_back(played);
        }
        return result;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Played> m_entries;
};

// A one-colour picture file in `folder`; empty when it could not be written.
QString writePicture(const QTemporaryDir& folder, const QSize& size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder.filePath(QStringLiteral("picture.jpg"));
    return folder.isValid() && picture.save(path, "JPG", 100) ? path : QString();
}

RECT rectOf(int left, int top, int right, int bottom)
{
    RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}

// The output window stands in as a message target of the test's thread that counts the
// end-of-list messages.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owner = registerTarget(std::make_shared<FunctionTarget>([this](const Message& message) -> LResult {
            if (message.message == WM_PLAYCYCLEDONE)
                ++m_cycles;
            return 0;
        }));
        m_engine.SetItemObserver(m_log.observer());
    }
    void TearDown() override
    {
        m_engine.Stop();
        EXPECT_EQ(m_engine.LastStopSetAside(), 0);
        unregisterTarget(m_owner);
    }

    // Runs what was posted to the output window so far.
    int cyclesSoFar()
    {
        Message message;
        while (peekMessage(message, PeekMode::Remove))
            dispatchMessage(message);
        return m_cycles;
    }

    void start(const CProgramData& program)
    {
        m_engine.SetProgram(program, m_owner);
        m_engine.Start();
    }

    std::shared_ptr<CEngineItem> worker(int page, int window) const
    {
        for (const auto& worker : m_engine.Workers()) {
            if (worker->pageIndex() == page && worker->windowIndex() == window)
                return worker;
        }
        return nullptr;
    }

    // What the view does when it ends the current item of a window.
    void endItem(int page, int window)
    {
        ASSERT_EQ(postThreadMessage(worker(page, window)->threadId(), WM_PLAYITEMDONE, 0, 0),
                  PostResult::Posted);
    }

    // A page with one window per entry; each entry lists the item paths of that window.
    static void addPage(CProgramData& program, int kind, const std::vector<std::vector<QString>>& windows)
    {
        program.AddPage(0, rectOf(0, 0, 320, 160), 0);
        const int page = program.GetPageCount() - 1;
        for (const std::vector<QString>& items : windows) {
            program.AddWindow(page, kind, rectOf(0, 0, 160, 80));
            const int window = program.GetWindowCount(page) - 1;
            for (const QString& path : items)
                program.AddItem(page, window, kind, path);
        }
    }

    CEngine m_engine;
    PlayLog m_log;
    Handle m_owner = kNoHandle;
    int m_cycles = 0;
};

const std::vector<QString> kThreeDiscs{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

TEST_F(EngineTest, ThreePagesOfTwoWindowsGiveSixWorkersInOrderAllPlaying)
{
    CProgramData program;
    for (int page = 0; page < 3; ++page)
        addPage(program, KindVcd, {kThreeDiscs, kThreeDiscs});
    start(program);

    const auto& workers = m_engine.Workers();
    ASSERT_EQ(workers.size(), 6u);
    std::set<ThreadId> threads;
    for (std::size_t index = 0; index < workers.size(); ++index) {
        EXPECT_EQ(workers[index]->pageIndex(), int(index) / 2);
        EXPECT_EQ(workers[index]->windowIndex(), int(index) % 2);
        threads.insert(workers[index]->threadId());
    }
    EXPECT_EQ(threads.size(), 6u) << "one thread per window";
    for (int page = 0; page < 3; ++page) {
        for (int window = 0; window < 2; ++window)
            m_log.waitForCount(page, window, 1);
    }

    m_engine.Stop();
    EXPECT_FALSE(m_engine.IsPlaying());
    for (ThreadId thread : threads)
        EXPECT_FALSE(isThreadAlive(thread));
}

TEST_F(EngineTest, ItemsPlayInOrderAndTheCycleMessageFollowsTheLast)
{
    CProgramData program;
    addPage(program, KindVcd, {kThreeDiscs});
    start(program);

    m_log.waitForCount(0, 0, 1);
    for (std::size_t played = 1; played < 3; ++played) {
        endItem(0, 0);
        m_log.waitForCount(0, 0, played + 1);
    }
    EXPECT_EQ(cyclesSoFar(), 0) << "no cycle message before the last item has ended";
    endItem(0, 0);
    const std::vector<Played> entries = m_log.waitForCount(0, 0, 4);
    EXPECT_EQ(cyclesSoFar(), 1) << "posted before the list starts again";

    std::vector<int> order;
    for (const Played& played : entries)
        order.push_back(played.item);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(EngineTest, ASingleItemEndsItsCycleEveryTimeItEnds)
{
    CProgramData program;
    addPage(program, KindVcd, {{QStringLiteral("only")}});
    start(program);

    m_log.waitForCount(0, 0, 1);
    for (std::size_t ends = 1; ends <= 3; ++ends) {
        endItem(0, 0);
        m_log.waitForCount(0, 0, ends + 1);
        EXPECT_EQ(cyclesSoFar(), int(ends));
    }
}

// A static page ends after its stay so that the next comes; a window's only item has nothing
// to give way to and keeps standing.
TEST_F(EngineTest, AStaticItemKeepsItsStayUnlessItIsTheWindowsOnlyItem)
{
    CProgramData program;
    addPage(program, KindText,
            {{QStringLiteral("first"), QStringLiteral("second")}, {QStringLiteral("only")}});
    for (const auto& [window, count] : {std::pair<int, int>{0, 2}, {1, 1}})
        for (int item = 0; item < count; ++item) {
            PlayItemRef ref;
            program.GetItem(ref, 0, window, item);
            ref->edit([](PLAYITEMINFO& info) {
                info.nEffect = 0; // static
                info.nStayTime = 20;
            });
        }
    start(program);
    const WINDOWEFFECTBLOCK ofTwo = m_log.waitForCount(0, 0, 1).front().attribute.effectBlock;
    EXPECT_EQ(ofTwo.nEffect, 4000);
    EXPECT_EQ(ofTwo.nStay, 20);
    const WINDOWEFFECTBLOCK only = m_log.waitForCount(0, 1, 1).front().attribute.effectBlock;
    EXPECT_EQ(only.nEffect, 4000);
    EXPECT_EQ(only.nStay, 0) << "stays for good";
}

// With the real playback library the items may also end on their own; the test only
// moves a window on when it has not moved by itself.
TEST_F(EngineTest, FileWindowPlaysPicturesAndEffectsInTheTextPlayerAndVideosInTheVideoPlayer)
{
    CProgramData program;
    addPage(program, KindFile,
            {{QStringLiteral("/none/still.jpg"), QStringLiteral("/none/show.eff"),
              QStringLiteral("/none/clip.mp4")}});
    start(program);

    std::size_t seen = m_log.waitForCount(0, 0, 1).size();
    while (seen < 4) {
        if (m_log.of(0, 0).size() == seen)
            endItem(0, 0);
        seen = m_log.waitForCount(0, 0, seen + 1).size();
    }
    const ItemPlan::Player expected[] = {ItemPlan::Player::Text, ItemPlan::Player::Text,
                                         ItemPlan::Player::Video};
    for (const Played& played : m_log.of(0, 0)) {
        ASSERT_GE(played.item, 0);
        ASSERT_LT(played.item, 3);
        EXPECT_EQ(played.player, expected[played.item]) << "item " << played.item;
        EXPECT_EQ(played.attribute.nKind, played.item == 2 ? 0 : 1);
    }
}

TEST_F(EngineTest, InsertPlayTakesTheWindowOverUntilItIsCleared)
{
    CProgramData program;
    addPage(program, KindVcd, {kThreeDiscs});
    start(program);
    m_log.waitForCount(0, 0, 1);
    CEngineItem& item = *worker(0, 0);

    item.SetInsertPlay(1, QStringLiteral("/shows/Opening.EFF"));
    endItem(0, 0);
    std::vector<Played> entries = m_log.waitForCount(0, 0, 2);
    ASSERT_TRUE(entries[1].insert);
    EXPECT_EQ(entries[1].item, 1) << "the insert's end counts as an item's end";
    EXPECT_EQ(entries[1].player, ItemPlan::Player::Text);
    EXPECT_EQ(entries[1].attribute.nKind, 1);
    EXPECT_EQ(entries[1].attribute.effectBlock.nEffect, 4200);

    // Cleared: the window goes on with its own list from where the count has got to.
    item.SetInsertPlay(0, QString());
    endItem(0, 0);
    entries = m_log.waitFor(0, 0, [](const std::vector<Played>& all) { return !all.back().insert; });
    std::size_t lastInsert = entries.size() - 1;
    while (!entries[lastInsert].insert)
        --lastInsert;
    // The count may have run past the list while the insert played: it then starts again at 0.
    const int next = entries[lastInsert].item + 1;
    EXPECT_EQ(entries[lastInsert + 1].item, next < 3 ? next : 0);

    // 1 with no file changes nothing.
    const std::size_t before = entries.size();
    item.SetInsertPlay(1, QString());
    endItem(0, 0);
    entries = m_log.waitForCount(0, 0, before + 1);
    EXPECT_FALSE(entries[before].insert);

    // A file that is not an effect file shows nothing new: the record stays as it was.
    item.SetInsertPlay(1, QStringLiteral("/shows/clip.mp4"));
    endItem(0, 0);
    entries = m_log.waitFor(0, 0, [](const std::vector<Played>& all) { return all.back().insert; });
    EXPECT_EQ(entries.back().player, ItemPlan::Player::None);
    EXPECT_EQ(std::memcmp(&entries.back().attribute, &entries[entries.size() - 2].attribute,
                          sizeof(WINDOWATTRIBUTE)),
              0);
}

TEST_F(EngineTest, AWindowWithoutItemsWaitsWithoutSpinningAndStillTakesInsertPlay)
{
    CProgramData program;
    addPage(program, KindVcd, {{}, kThreeDiscs});
    start(program);
    ASSERT_EQ(m_engine.Workers().size(), 2u);

    m_log.waitForCount(0, 1, 1);
    for (std::size_t played = 1; played <= 6; ++played) {
        endItem(0, 1);
        m_log.waitForCount(0, 1, played + 1);
    }
    EXPECT_LE(worker(0, 0)->passCount(), 1) << "an empty window makes one pass and then waits";
    EXPECT_TRUE(m_log.of(0, 0).empty());

    worker(0, 0)->SetInsertPlay(1, QStringLiteral("/shows/notice.eff"));
    endItem(0, 0);
    const std::vector<Played> entries = m_log.waitForCount(0, 0, 1);
    EXPECT_TRUE(entries[0].insert);
}

TEST_F(EngineTest, StopIsSafeWithoutPlayAndTwiceInARow)
{
    m_engine.Stop();
    EXPECT_FALSE(m_engine.IsPlaying());

    CProgramData empty;
    start(empty);
    EXPECT_FALSE(m_engine.IsPlaying()) << "no pages, no workers";

    CProgramData program;
    addPage(program, KindVcd, {kThreeDiscs});
    addPage(program, KindVcd, {}); // a page without windows adds no worker
    start(program);
    ASSERT_EQ(m_engine.Workers().size(), 1u);
    const ThreadId thread = m_engine.Workers().front()->threadId();
    m_log.waitForCount(0, 0, 1);

    m_engine.Stop();
    m_engine.Stop();
    EXPECT_FALSE(m_engine.IsPlaying());
    EXPECT_EQ(m_engine.LastStopSetAside(), 0);
    EXPECT_FALSE(isThreadAlive(thread));

    // Play can start again after a stop.
    start(program);
    m_log.waitForCount(0, 0, 2);
}

TEST_F(EngineTest, EditingAndDeletingItemsWhileTheyPlayNeitherCrashesNorTearsTheRecord)
{
    CProgramData edited;
    addPage(edited, KindFile,
            {{QStringLiteral("/none/1.jpg"), QStringLiteral("/none/2.jpg"), QStringLiteral("/none/3.jpg"),
              QStringLiteral("/none/4.jpg")}});
    for (int index = 0; index < 4; ++index) {
        PlayItemRef item;
        edited.GetItem(item, 0, 0, index);
        item->edit([](PLAYITEMINFO& info) { info.nSpeed = info.nStayTime = 1; });
    }
    start(edited);
    m_log.waitForCount(0, 0, 1);

    for (int round = 2; round < 40; ++round) {
        // Speed and stay time always change together: a record read half-way would differ.
        for (int index = 0; index < edited.GetItemCount(0, 0); ++index) {
            PlayItemRef item;
            edited.GetItem(item, 0, 0, index);
            item->edit([round](PLAYITEMINFO& info) { info.nSpeed = info.nStayTime = round; });
        }
        if (round % 10 == 0 && edited.GetItemCount(0, 0) > 0)
            edited.DeleteItem(0, 0, 0); // the worker's snapshot still holds it
        // An edit reaches the worker the next time it plays a changed item (the deleted ones
        // still play from its snapshot, with what they held).
        const std::size_t before = m_log.of(0, 0).size();
        const auto reached = [&] {
            const std::vector<Played> entries = m_log.of(0, 0);
            for (std::size_t index = before; index < entries.size(); ++index) {
                if (entries[index].attribute.effectBlock.nSpeed == round)
                    return true;
            }
            return false;
        };
        for (int ends = 0; ends < 10 && !reached(); ++ends) {
            const std::size_t now = m_log.of(0, 0).size();
            endItem(0, 0);
            m_log.waitForCount(0, 0, now + 1);
        }
        ASSERT_TRUE(reached()) << "round " << round;
    }
    EXPECT_EQ(edited.GetItemCount(0, 0), 1);
    for (const Played& played : m_log.of(0, 0))
        EXPECT_EQ(played.attribute.effectBlock.nSpeed, played.attribute.effectBlock.nStay);
}

// No window (the owner here hosts none): nothing took the item's picture, so the worker
// deletes it instead of making a new one at every pass.
TEST_F(EngineTest, PicturesThatNoWindowTookAreReleased)
{
    QTemporaryDir folder;
    const QString path = writePicture(folder, QSize(8, 8), qRgb(0, 0, 255));
    ASSERT_FALSE(path.isEmpty());
    CProgramData program;
    addPage(program, KindFile, {{path}});
    start(program);

    const std::vector<Played> entries = m_log.waitForCount(0, 0, 1);
    const std::uint32_t bitmap = entries[0].attribute.effectBlock.hPicture;
    EXPECT_NE(bitmap, 0u) << "the picture was made for the record";
    EXPECT_TRUE(ResourceProbe::bitmapImage(bitmap).isNull()) << "and released when no window took it";
}

// A worker caught in a long call when the stop comes (here: its item report blocks) is not
// ended by force: the stop returns within its bound, and the worker is reclaimed when it
// comes back, with everything it uses still alive.
TEST_F(EngineTest, AWorkerThatOverstaysTheStopIsSetAsideAndReclaimedWhenItReturns)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    m_engine.SetItemObserver([&](const Played&) {
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    CProgramData program;
    addPage(program, KindFile, {{QStringLiteral("/none/show.eff")}});
    start(program);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return inside; }));
    }
    const ThreadId thread = m_engine.Workers().front()->threadId();
    const Event exited = m_engine.Workers().front()->exitedEvent();

    const auto before = std::chrono::steady_clock::now();
    m_engine.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, CEngine::StopBound(1) + std::chrono::seconds(5));
    EXPECT_EQ(m_engine.LastStopSetAside(), 1);
    EXPECT_FALSE(m_engine.IsPlaying());
    EXPECT_TRUE(isThreadAlive(thread)) << "never ended by force";

    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(waitForEvent(exited, Timeout(30000)).status, WaitStatus::Signalled);
    EXPECT_TRUE(Reaper::instance().waitUntilEmpty(Timeout(30000)));
    EXPECT_FALSE(isThreadAlive(thread));
}

} // namespace

namespace {

// With a real output window: the text control's window lives on the worker, its effect
// timer runs through the worker's loop, its frame reaches the host, and its own end of
// item moves the list on, with the cycle message after every pass.
// Runs the test thread's messages and composes the output window until `shows` has held for
// a composed frame and two play cycles have ended, or the deadline passes; whether it showed.
bool playUntilShownTwice(WindowHost& host, const int& cycles,
                         const std::function<bool(const Surface&)>& shows)
{
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while ((!shown || cycles < 2) && std::chrono::steady_clock::now() < deadline) {
        Message message;
        if (getMessage(message, Timeout(100)) == GetResult::Message)
            dispatchMessage(message);
        shown = shown || shows(host.compose());
    }
    return shown;
}

// An output window of 200 x 100 that counts the ends of play cycles in `cycles`.
std::shared_ptr<WindowHost> cycleCountingHost(int& cycles)
{
    return WindowHost::create(QSize(200, 100), [&cycles](const Message& message) -> LResult {
        if (message.message == WM_PLAYCYCLEDONE)
            ++cycles;
        return 0;
    });
}

TEST(EngineWithOutputWindow, PicturesPlayInTheHostAndEndOnTheirOwn)
{
    QTemporaryDir folder;
    const QString path = writePicture(folder, QSize(40, 20), qRgb(255, 0, 0));
    ASSERT_FALSE(path.isEmpty());

    int cycles = 0;
    const std::shared_ptr<WindowHost> host = cycleCountingHost(cycles);
    CProgramData program;
    RECT page;
    page.right = 200;
    page.bottom = 100;
    program.AddPage(0, page, 0);
    RECT window;
    window.left = 10;
    window.top = 10;
    window.right = 50;
    window.bottom = 30;
    program.AddWindow(0, KindFile, window);
    program.AddItem(0, 0, KindFile, path);
    PlayItemRef item;
    program.GetItem(item, 0, 0, 0);
    item->edit([](PLAYITEMINFO& info) {
        info.nEffect = 1; // moves in from the right, holds, moves out
        info.nExitEffect = 0;
        info.nSpeed = 1;
        info.nStayTime = 1;
    });

    CEngine engine;
    engine.SetProgram(program, host->handle());
    engine.Start();

    const bool shown = playUntilShownTwice(
        *host, cycles, [](const Surface& frame) { return qRed(frame.image().pixel(30, 20)) > 200; });
    engine.Stop();
    host->close();
    EXPECT_TRUE(shown) << "the picture reached the output window";
    EXPECT_GE(cycles, 2) << "the item ended by itself and the list started again";
    EXPECT_EQ(engine.LastStopSetAside(), 0);
}

// Four windows showing one picture file hold one decoded copy of it between them: each
// window's bitmap shares its memory, drawing does not copy it, and it goes with the play.
TEST(EngineWithOutputWindow, WindowsShowingOnePictureShareOneDecodedCopy)
{
    QTemporaryDir folder;
    const QString path = writePicture(folder, QSize(40, 20), qRgb(255, 0, 0));
    ASSERT_FALSE(path.isEmpty());
    const PictureCache::Counts before = ItemResources::playedPictures().counts();

    int cycles = 0;
    const std::shared_ptr<WindowHost> host = cycleCountingHost(cycles);
    CProgramData program;
    program.AddPage(0, rectOf(0, 0, 200, 100), 0);
    const QPoint corners[] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    for (const QPoint& corner : corners) {
        program.AddWindow(0, KindFile, rectOf(corner.x(), corner.y(), corner.x() + 40, corner.y() + 20));
        program.AddItem(0, program.GetWindowCount(0) - 1, KindFile, path); // shown still, for good
    }
    std::mutex mutex;
    std::vector<std::uint32_t> bitmaps;
    CEngine engine;
    engine.SetItemObserver([&](const Played& played) {
        std::lock_guard<std::mutex> lock(mutex);
        bitmaps.push_back(played.attribute.effectBlock.hPicture);
    });
    engine.SetProgram(program, host->handle());
    engine.Start();

    const auto everyWindowShows = [&corners](const Surface& frame) {
        for (const QPoint& corner : corners) {
            if (qRed(frame.image().pixel(corner + QPoint(20, 10))) < 200)
                return false;
        }
        return true;
    };
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        Message message;
        if (getMessage(message, Timeout(100)) == GetResult::Message)
            dispatchMessage(message);
        shown = everyWindowShows(host->compose());
    }
    EXPECT_TRUE(shown) << "every window showed the picture";
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(bitmaps.size(), 4u);
        const void* pixels = ResourceProbe::bitmapPixels(bitmaps[0]);
        ASSERT_NE(pixels, nullptr);
        for (const std::uint32_t bitmap : bitmaps)
            EXPECT_EQ(ResourceProbe::bitmapPixels(bitmap), pixels) << "a window holds a copy of its own";
    }
    const PictureCache::Counts playing = ItemResources::playedPictures().counts();
    EXPECT_EQ(playing.decodes - before.decodes, 1);
    EXPECT_EQ(playing.shared - before.shared, 3);
    EXPECT_EQ(playing.heldBytes - before.heldBytes, 40 * 20 * 4);

    engine.Stop();
    host->close();
    EXPECT_EQ(engine.LastStopSetAside(), 0);
    EXPECT_EQ(ItemResources::playedPictures().counts().heldBytes, before.heldBytes)
        << "released with the play";
}

// A rich-text window whose pages stand still plays them in turn: each gives way to the next
// after its stay, and the list starts again.
TEST(EngineWithOutputWindow, StaticPagesGiveWayToTheNextAfterTheirStay)
{
    int cycles = 0;
    const std::shared_ptr<WindowHost> host = cycleCountingHost(cycles);
    CProgramData program;
    program.AddPage(0, rectOf(0, 0, 200, 100), 0);
    program.AddWindow(0, KindText, rectOf(10, 10, 50, 30));
    for (int page = 0; page < 2; ++page) {
        program.AddItem(0, 0, KindText, QStringLiteral("page"));
        PlayItemRef item;
        program.GetItem(item, 0, 0, page);
        item->edit([](PLAYITEMINFO& info) {
            info.nEffect = 0;   // static
            info.nSpeed = 1000; // held one tick a stay: 1000 x 1 >= 1000 x 1
            info.nStayTime = 1;
        });
    }
    PlayLog log;
    CEngine engine;
    engine.SetItemObserver(log.observer());
    engine.SetProgram(program, host->handle());
    engine.Start();
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while ((log.of(0, 0).size() < 3 || cycles < 1) && std::chrono::steady_clock::now() < deadline) {
        Message message;
        if (getMessage(message, Timeout(100)) == GetResult::Message)
            dispatchMessage(message);
    }
    engine.Stop();
    host->close();
    std::vector<int> order;
    for (const Played& played : log.of(0, 0))
        order.push_back(played.item);
    ASSERT_GE(order.size(), 3u) << "the first page never gave way";
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{0, 1, 0}));
    EXPECT_GE(cycles, 1);
    EXPECT_EQ(engine.LastStopSetAside(), 0);
}

// A lamp-effect file written here plays in the output window through a worker and ends by
// itself after its last frame, so the window's list starts again.
TEST(EngineWithOutputWindow, EffectFilesPlayTheirFramesAndEndAfterTheLast)
{
    QTemporaryDir folder;
    EffectFileFixture::EffFixture file;
    file.frameCount = 20; // frames 0 to 20
    file.frameRate = 100; // one every 10 ms
    file.mode = 5001;     // one colour over the window
    file.bandWidth = 1;
    file.list1 = {EffectFileFixture::kRed};
    const QString path = folder.filePath(QStringLiteral("red.eff"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(file.bytes()), file.bytes().size());
    out.close();

    int cycles = 0;
    const std::shared_ptr<WindowHost> host = cycleCountingHost(cycles);
    CProgramData program;
    program.AddPage(0, rectOf(0, 0, 200, 100), 0);
    program.AddWindow(0, KindFile, rectOf(10, 10, 50, 30));
    program.AddItem(0, 0, KindFile, path);

    CEngine engine;
    engine.SetProgram(program, host->handle());
    const auto started = std::chrono::steady_clock::now();
    engine.Start();
    const bool shown = playUntilShownTwice(*host, cycles, [](const Surface& frame) {
        return frame.colourAt(30, 20) == EffectFileFixture::kRed;
    });
    const auto elapsed = std::chrono::steady_clock::now() - started;
    engine.Stop();
    host->close();
    EXPECT_TRUE(shown) << "the effect reached the output window";
    EXPECT_GE(cycles, 2) << "the item ended by itself and the list started again";
    // Two runs of 21 frames at 10 ms a frame cannot end sooner.
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
    EXPECT_EQ(engine.LastStopSetAside(), 0);
}

} // namespace
