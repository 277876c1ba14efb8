#include "HostedWindow.h"
#include "WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

// A window presents frames that each change a band of rows while another thread composes
// the host all the time, holding frames as it reads them: the frame the host shows must
// still be exactly what the window drew, however its buffers were reused.
TEST(HostedWindowBuffers, EveryPresentedFrameIsShownWhole)
{
    constexpr int kWidth = 48;
    constexpr int kHeight = 40;
    auto host = WindowHost::create(QSize(kWidth, kHeight));
    ASSERT_TRUE(host);
    auto window = HostedWindow::create(host->handle(), QRect(0, 0, kWidth, kHeight));
    window->setVisible(true);

    std::atomic<bool> done{false};
    std::thread composer([&] {
        while (!done)
            host->compose();
    });
    std::mt19937 random(7);
    int mismatches = 0;
    for (std::uint32_t frame = 1; frame <= 400; ++frame) {
        QImage& pixels = window->surface().image();
        const int top = int(random() % kHeight);
        const int rows = 1 + int(random() % 6);
        for (int y = top; y < std::min(kHeight, top + rows); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | (frame << 8) | std::uint32_t(x);
        }
        window->present();
        const QImage shown = host->compose().image();
        for (int y = 0; y < kHeight; ++y)
            mismatches += std::memcmp(shown.constScanLine(y), pixels.constScanLine(y), kWidth * 4) != 0;
    }
    done = true;
    composer.join();
    EXPECT_EQ(mismatches, 0);
    window.reset();
    host->close();
}
