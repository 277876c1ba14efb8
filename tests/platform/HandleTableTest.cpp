/*
 * Tests HandleTable<T>, which hands out numeric handles for shared objects. Insert stores a
 * shared_ptr and returns a handle that carries the table's kind; lookup and lookupAs give the
 * object back; remove returns it and leaves the handle stale. The tests check that handles from
 * another table, of another kind, or never issued are refused. They also check that a removed
 * object stays alive while a caller still holds it, that values are not reissued and stay positive
 * as int32, and that many threads can insert, look up and remove without two of them getting the
 * same handle.
 */
#include "HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {
// A minimal payload whose width lets a test tell that a lookup returned the very object it
// inserted.
struct Bitmap
{
    int width = 0;
};
// The virtual destructor makes Base polymorphic, which lookupAs<Derived> needs to tell a Derived
// from a plain Base at run time.
struct Base
{
    virtual ~Base() = default;
};
struct Derived : Base
{
};
} // namespace

TEST(HandleTable, InsertLookupRemove)
{
    HandleTable<Bitmap> table(HandleKind::Bitmap);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = 17;

    const Handle handle = table.insert(bitmap);
    ASSERT_NE(handle, kNoHandle);
    EXPECT_EQ(handleKind(handle), HandleKind::Bitmap);
    EXPECT_EQ(table.lookup(handle), bitmap);
    EXPECT_EQ(table.size(), 1u);

    // remove hands back the object it held, the same pointer that lookup returned.
    EXPECT_EQ(table.remove(handle), bitmap);
    EXPECT_EQ(table.lookup(handle), nullptr); // stale
    EXPECT_EQ(table.remove(handle), nullptr); // removing twice is refused
    EXPECT_EQ(table.size(), 0u);
}

TEST(HandleTable, RefusesHandlesItNeverIssued)
{
    HandleTable<Bitmap> bitmaps(HandleKind::Bitmap);
    // Same element type, different kind: a handle from one of these tables must be refused by the
    // other.
    HandleTable<Bitmap> fonts(HandleKind::Font);
    const Handle bitmap = bitmaps.insert(std::make_shared<Bitmap>());
    const Handle font = fonts.insert(std::make_shared<Bitmap>());

    EXPECT_EQ(bitmaps.lookup(kNoHandle), nullptr);
    EXPECT_EQ(bitmaps.lookup(font), nullptr); // wrong kind
    EXPECT_EQ(fonts.lookup(bitmap), nullptr);
    EXPECT_EQ(bitmaps.lookup(bitmap + 1), nullptr); // right kind, never issued here
    // An all-ones value is refused like any other handle that no insert returned.
    EXPECT_EQ(bitmaps.lookup(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(bitmaps.insert(nullptr), kNoHandle);
}

TEST(HandleTable, RemovedObjectLivesWhileAHolderUsesIt)
{
    HandleTable<Bitmap> table(HandleKind::Bitmap);
    const Handle handle = table.insert(std::make_shared<Bitmap>());
    // held shares ownership of the object, while watch only observes it, so watch.expired() shows
    // when the last owner lets go.
    std::shared_ptr<Bitmap> held = table.lookup(handle);
    std::weak_ptr<Bitmap> watch = held;
    table.remove(handle);
    EXPECT_FALSE(watch.expired());
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(HandleTable, ValuesAreNotReusedSoonAndFitAnInt32)
{
    HandleTable<Bitmap> table(HandleKind::Other);
    std::set<Handle> seen;
    // Each round frees its handle at once, so a table that reissued a freed value straight away
    // would fail seen.insert.
    for (int i = 0; i < 1000; ++i) {
        const Handle handle = table.insert(std::make_shared<Bitmap>());
        EXPECT_TRUE(seen.insert(handle).second) << "value " << handle << " issued twice";
        // Read as a signed 32-bit value the handle must stay positive, so its top bit is clear.
        EXPECT_GT(static_cast<std::int32_t>(handle), 0);
        table.remove(handle);
    }
}

TEST(HandleTable, LookupAsChecksTheDynamicType)
{
    HandleTable<Base> table(HandleKind::Window);
    const Handle plain = table.insert(std::make_shared<Base>());
    const Handle derived = table.insert(std::make_shared<Derived>());
    EXPECT_EQ(table.lookupAs<Derived>(plain), nullptr);
    EXPECT_NE(table.lookupAs<Derived>(derived), nullptr);
}

TEST(HandleTable, ConcurrentUseKeepsEveryHandleDistinct)
{
    HandleTable<Bitmap> table(HandleKind::Bitmap);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<Handle>> issued(kThreads);
    std::atomic<int> badLookups{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto bitmap = std::make_shared<Bitmap>();
                // The width is unique across threads, e.g. t = 2, i = 7 gives 1007, so a lookup
                // that returned another thread's object would count as bad.
                bitmap->width = t * kPerThread + i;
                const Handle handle = table.insert(bitmap);
                // Each thread writes only its own issued[t], so the vectors need no lock.
                issued[t].push_back(handle);
                const auto found = table.lookup(handle);
                if (!found || found->width != bitmap->width)
                    ++badLookups;
                // Even indices 0, 2, ..., 498 are removed: 250 per thread, with the odd 250 left
                // in the table.
                if (i % 2 == 0)
                    table.remove(handle);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<Handle> all;
    for (const auto& list : issued)
        all.insert(list.begin(), list.end());
    // All 4 × 500 = 2000 values are distinct, even though freed values existed while other threads
    // were inserting.
    EXPECT_EQ(all.size(), std::size_t(kThreads * kPerThread));
    EXPECT_EQ(badLookups.load(), 0);
    // 2000 / 2 = 1000 objects remain, the odd-indexed ones.
    EXPECT_EQ(table.size(), std::size_t(kThreads * kPerThread / 2));
}
