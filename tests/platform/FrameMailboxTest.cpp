#include "FrameMailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QSize kSize(64, 32);
constexpr QImage::Format kFormat = QImage::Format_RGB32;

bool uniform(const QImage& image, std::uint32_t value);

// A buffer of the mailbox filled with `value`, put as the latest frame. The tests put the
// frame of serial n filled with 0xFF000000 | n, so a reused buffer must still show the
// frame its serial names.
const uchar* putFilled(FrameMailbox& mailbox, std::uint32_t value)
{
    FrameMailbox::Buffer taken = mailbox.takeBuffer(kSize, kFormat);
    QImage& buffer = taken.image;
    EXPECT_TRUE(buffer.isDetached()) << "drawing into a buffer never copies it first";
    if (taken.serial != 0) {
        EXPECT_TRUE(uniform(buffer, 0xFF000000u | std::uint32_t(taken.serial))) << "the pixels of its frame";
    }
    buffer.fill(value);
    const uchar* bits = buffer.constBits();
    mailbox.put(PresentedFrame{std::move(buffer), PresentMode::Opaque, 0}, FrameMailbox::Reuse::Yes);
    return bits;
}

bool uniform(const QImage& image, std::uint32_t value)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != value)
                return false;
    }
    return true;
}

} // namespace

TEST(FrameMailbox, LatestFrameWinsAndUnshownFramesCountAsDropped)
{
    FrameMailbox mailbox;
    EXPECT_FALSE(mailbox.latest());
    for (int i = 1; i <= 3; ++i) {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(qRgb(i, 0, 0));
        mailbox.put(PresentedFrame{image, PresentMode::Opaque, 0});
    }
    EXPECT_EQ(mailbox.presentedCount(), 3u);
    EXPECT_EQ(mailbox.droppedCount(), 2u);
    ASSERT_TRUE(mailbox.latest());
    EXPECT_EQ(qRed((*mailbox.latest())->image.pixel(0, 0)), 3);

    // A frame already shown is not dropped when the next one replaces it.
    mailbox.put(PresentedFrame{QImage(1, 1, QImage::Format_RGB32), PresentMode::Opaque, 0});
    EXPECT_EQ(mailbox.droppedCount(), 2u);
}

TEST(FrameMailbox, ABufferIsDrawnIntoAgainOnlyOnceNoReaderHoldsIt)
{
    FrameMailbox mailbox;
    const uchar* first = putFilled(mailbox, 0xFF000001u);
    const uchar* second = putFilled(mailbox, 0xFF000002u);
    EXPECT_NE(second, first) << "the latest frame's buffer is never handed out";
    EXPECT_EQ(putFilled(mailbox, 0xFF000003u), first) << "a replaced, unread frame's buffer comes back";

    {
        std::optional<FrameLease> held = mailbox.latest(); // the frame of the first buffer, value 3
        ASSERT_TRUE(held);
        const uchar* whileHeld = putFilled(mailbox, 0xFF000004u);
        const uchar* next = putFilled(mailbox, 0xFF000005u);
        EXPECT_NE(whileHeld, first);
        EXPECT_NE(next, first) << "a replaced frame a reader still holds is not drawn into";
        EXPECT_TRUE(uniform((*held)->image, 0xFF000003u));
    }
    // The lease ended: its buffer is a spare again, handed out after one of a newer frame
    // (which differs less from the next frame).
    const FrameMailbox::Buffer newer = mailbox.takeBuffer(kSize, kFormat);
    const FrameMailbox::Buffer older = mailbox.takeBuffer(kSize, kFormat);
    EXPECT_EQ(older.image.constBits(), first);
    EXPECT_EQ(older.serial, 3u);
    EXPECT_GT(newer.serial, older.serial);
}

TEST(FrameMailbox, LentPicturesAndOtherSizesAreNeverHandedOut)
{
    FrameMailbox mailbox;
    QImage lent(kSize, kFormat);
    lent.fill(0xFF00FF00u);
    const uchar* lentBits = lent.constBits();
    mailbox.put(PresentedFrame{lent, PresentMode::Opaque, 0}); // lent: not the mailbox's to reuse
    lent = QImage();
    putFilled(mailbox, 0xFF000002u);
    putFilled(mailbox, 0xFF000003u);
    EXPECT_NE(mailbox.takeBuffer(kSize, kFormat).image.constBits(), lentBits);

    const QImage other = mailbox.takeBuffer(QSize(8, 8), QImage::Format_ARGB32_Premultiplied).image;
    EXPECT_EQ(other.size(), QSize(8, 8));
    EXPECT_EQ(other.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(FrameMailbox, AReaderNeverSeesAFrameChangeWhileItHoldsIt)
{
    FrameMailbox mailbox;
    constexpr std::uint32_t kFrames = 2000;
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        for (std::uint32_t i = 1; i <= kFrames; ++i)
            putFilled(mailbox, 0xFF000000u | i);
        done = true;
    });
    int reads = 0;
    int torn = 0;
    while (!done || reads == 0) {
        const std::optional<FrameLease> frame = mailbox.latest();
        if (!frame)
            continue;
        ++reads;
        const auto first = reinterpret_cast<const std::uint32_t*>((*frame)->image.constBits())[0];
        if (!uniform((*frame)->image, first))
            ++torn;
    }
    drawer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(mailbox.presentedCount(), kFrames);
}
