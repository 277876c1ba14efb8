#pragma once

#include "HeadlessPlatform.h"
#include "ShowTextDlg.h"

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Plays effect blocks in one headless text window the way the control object does, steps
// the window's frame timer one tick at a time and keeps the presented frames.
class EffectDriver
{
public:
    static constexpr std::uint32_t kCallerThread = 77;
    static constexpr HWND kParent = 0x10000001;

    explicit EffectDriver(const QSize& size, const QPoint& origin = QPoint(0, 0));

    // Gives the window the item and starts it (tick count back to 0).
    void play(const WINDOWEFFECTBLOCK& effect);
    // One tick of the frame timer; false when the timer is not running.
    bool tick();
    // Ticks on to tick number `tick`; fails when the timer stops first.
    ::testing::AssertionResult tickTo(int tick);
    // Ticks until the item-finished message is posted or `maxTicks` ticks have run; the
    // tick on which it was posted, or -1.
    int runUntilEnd(int maxTicks);

    int ticks() const { return m_ticks; }

    // An item of `picture` (taken over) with effect `id`: picture content (mode 1, the picture
    // in its own size) or text content (mode 2, stretched to the window), black background,
    // speed 100 (one pixel a tick), exit effect 4003.
    static WINDOWEFFECTBLOCK pictureItem(int id, int mode, HBITMAP picture, int stay = 3);
    // "id WxH mode m", to name a table row.
    static std::string rowName(int id, const QSize& size, int mode);
    // Tick on which the item-finished message was posted for the current item, or -1.
    int endTick() const { return m_endTick; }
    const QImage& frame() const { return shell().lastFrame(); }

    CShowTextDlg& window() { return *m_window; }
    HeadlessPlatform& platform() { return m_platform; }
    HeadlessPlatform::Window& shell() const;

private:
    HeadlessPlatform m_platform;
    std::unique_ptr<CShowTextDlg> m_window;
    QRect m_rect;
    int m_ticks = 0;
    int m_endTick = -1;
    std::size_t m_postsBefore = 0;
};
