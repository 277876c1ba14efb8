// Desktop capture on a private X server showing a known picture: the whole frame and
// regions come back pixel for pixel, through shared memory and through plain requests,
// with black where a region leaves the frame; the quarter-turn grab reads the screen too.
#include "CapDesktopFrame.h"
#include "PrivateXServer.h"
#include "UnaidedObject.h"
#include "UnityBmp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QSize kCaptureScreen(320, 240);
// Pixels the capture must not touch keep this value, which no screen pixel can take.
constexpr std::uint32_t kSentinel = 0xFF123456u;

// Every pixel of the screen tells where it lies.
QImage picture()
{
    QImage image(kCaptureScreen, QImage::Format_RGB32);
    for (int y = 0; y < kCaptureScreen.height(); ++y)
        for (int x = 0; x < kCaptureScreen.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | ((x + y) & 0x0F)));
    return image;
}

class DesktopCapture : public ::testing::TestWithParam<CapDesktopFrame::Transport>
{
protected:
    void SetUp() override
    {
        QString why;
        // Machines that cannot start the private X server skip these tests instead of failing
        // them.
        if (!m_server.start(kCaptureScreen, &why))
            GTEST_SKIP() << why.toStdString();
        m_server.showPicture(QRect(QPoint(0, 0), kCaptureScreen), m_picture);
    }

    // Sets the alpha byte to full, so captured pixels are compared with opaque colours.
    std::uint32_t screenPixel(int x, int y) const { return m_picture.pixel(x, y) | 0xFF000000u; }

    PrivateXServer m_server;
    const QImage m_picture = picture();
};

TEST_P(DesktopCapture, WholeFrameComesBackPixelForPixel)
{
    CapDesktopFrame capture;
    capture.Init(m_server.name(), GetParam());
    ASSERT_TRUE(capture.isReady()) << capture.unavailableReason().toStdString();
    int size = 0;
    int width = 0;
    int height = 0;
    const std::unique_ptr<std::uint8_t[]> frame = capture.CaptureFrame(&size, &width, &height);
    ASSERT_TRUE(frame);
    // Only the Any transport is expected to use shared memory. PlainOnly must use plain requests.
    EXPECT_EQ(capture.usesSharedMemory(), GetParam() == CapDesktopFrame::Transport::Any);
    ASSERT_EQ(width, kCaptureScreen.width());
    ASSERT_EQ(height, kCaptureScreen.height());
    // The frame is tightly packed, with four bytes a pixel and no row padding.
    ASSERT_EQ(size, width * height * 4);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, frame.get() + (std::size_t(y) * width + x) * 4, 4);
            wrong += pixel != screenPixel(x, y) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(DesktopCapture, RegionsComeBackWithBlackWhereTheyLeaveTheFrame)
{
    CapDesktopFrame capture;
    capture.Init(m_server.name(), GetParam());
    ASSERT_TRUE(capture.isReady()) << capture.unavailableReason().toStdString();
    const struct
    {
        const char* what;
        QRect block; // corner in the frame, size of the target
    } cases[] = {
        {"inside", {100, 50, 64, 32}},
        {"ten pixels left of the frame", {-10, 20, 100, 8}},
        {"past the right edge", {300, 0, 40, 4}},
        {"above the frame", {5, -3, 8, 6}},
        {"starting below the last row", {0, kCaptureScreen.height() + 1, 8, 8}},
        {"larger than the frame", {0, 0, 400, 300}},
    };
    for (const auto& c : cases) {
        CUnityBmp target;
        target.m_nWidth = c.block.width();
        target.m_nHeight = c.block.height();
        ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(target));
        target.surface()->fill(colourRefFromPixel(kSentinel));
        capture.CaptureRegion(target, c.block.x(), c.block.y());

        // The copied block never exceeds the frame's size. In the 400 by 300 case only 320 columns
        // and 240 rows are written, and the rest keeps the sentinel.
        const int rows = std::min(kCaptureScreen.height(), c.block.height());
        const int columns = std::min(kCaptureScreen.width(), c.block.width());
        // A block that misses the frame entirely writes nothing. One starting at row 241 stays all
        // sentinel.
        const bool hits = c.block.x() + columns > 0 && c.block.x() <= kCaptureScreen.width() &&
                          c.block.y() + rows > 0 && c.block.y() <= kCaptureScreen.height();
        int wrong = 0;
        for (int k = 0; k < c.block.height(); ++k)
            for (int i = 0; i < c.block.width(); ++i) {
                const QPoint at(c.block.x() + i, c.block.y() + k);
                std::uint32_t expected = kSentinel;
                // Inside the copied block, points on the screen match it and points off the screen
                // are black. With x at -10, the first ten columns are black.
                if (hits && k < rows && i < columns)
                    expected = QRect(QPoint(0, 0), kCaptureScreen).contains(at) ? screenPixel(at.x(), at.y())
                                                                                : 0xFF000000u;
                wrong += target.surface()->pixel(i, k) != expected ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, DesktopCapture,
                         ::testing::Values(CapDesktopFrame::Transport::Any,
                                           CapDesktopFrame::Transport::PlainOnly),
                         [](const auto& info) {
                             return info.param == CapDesktopFrame::Transport::Any ? "SharedMemory"
                                                                                  : "PlainRequests";
                         });

TEST_F(DesktopCapture, DisplayBmpGrabsTheScreenAtThePointAndTurnsIt)
{
    const QByteArray display = qgetenv("DISPLAY");
    // DisplayBmp reads the screen named by DISPLAY, so DISPLAY points at the private server while
    // it runs and is restored afterwards.
    qputenv("DISPLAY", m_server.name());
    CUnityBmp source;
    source.m_nWidth = 5;
    source.m_nHeight = 3;
    CUnityBmp target;
    target.m_nWidth = 3;
    target.m_nHeight = 5;
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(source));
    ASSERT_TRUE(CUnaidedObject::CreateUniteBmp(target));
    CUnaidedObject::DisplayBmp(source, target, QPoint(10, 20));
    qputenv("DISPLAY", display);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(source.surface()->pixel(x, y), screenPixel(10 + x, 20 + y)) << x << "," << y;
            // The target is the 5 by 3 source turned a quarter, so source (x,y) lands at target
            // (y, 4-x). Source (0,0) ends in the target's bottom left.
            EXPECT_EQ(target.surface()->pixel(y, 4 - x), screenPixel(10 + x, 20 + y)) << x << "," << y;
        }
}

} // namespace
