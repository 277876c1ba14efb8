#pragma once

#include "ViewFrame.h"
#include "ViewOutput.h"
#include "WindowHost.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

// An output window without a screen: it records what the view asks of it.
class FakeOutput : public ViewOutput
{
public:
    FakeOutput() : m_host(WindowHost::create(QSize(400, 300))) {}
    ~FakeOutput() override { m_host->close(); }

    Handle hostHandle() const override { return m_host->handle(); }
    void setTrackerRect(const RECT& rect) override { tracker = rect; }
    RECT trackerRect() const override { return tracker; }
    void setTrackerColor(COLORREF colour) override { trackerColour = colour; }
    void setBackColor(COLORREF colour) override { back = colour; }
    void clearPictureFlag() override { picture = false; }
    void resetBackground() override { ++backgroundResets; }
    void refresh() override { ++refreshes; }
    void setTopMost(bool on) override { topMost = on; }
    bool followMouse() const override { return follow; }
    void setFollowMouse(bool on) override { follow = on; }
    QSize clientSize() const override { return size; }
    QPoint screenOrigin() const override { return origin; }
    void setClientSize(const QSize& s) override { size = s; }
    void playStopped() override { ++stops; }

    std::shared_ptr<WindowHost> m_host;
    RECT tracker{};
    COLORREF trackerColour = 0;
    COLORREF back = 0;
    bool picture = true;
    int backgroundResets = 0;
    int refreshes = 0;
    bool topMost = false;
    bool follow = true;
    QSize size{400, 300};
    QPoint origin{0, 0}; // the client area's corner on the screen
    int stops = 0;
};

// The frame and sending library as the view sees them: every call recorded in order.
class FakeFrame : public ViewFrame
{
public:
    void setProgramStart(std::int32_t start) override
    {
        calls.push_back(start == 1 ? "start(1)" : "start(0)");
    }
    void copyChlList(std::int32_t mode) override
    {
        calls.push_back("copyChlList(" + std::to_string(mode) + ")");
    }
    void playingLayout(int layout) override { calls.push_back("layout(" + std::to_string(layout) + ")"); }
    void moveAside(int aside) override { calls.push_back("aside(" + std::to_string(aside) + ")"); }
    int playListCount() const override { return playLists; }
    void pagePlacementRefused(const QString& why) override { refusals << why; }

    std::vector<std::string> calls;
    QStringList refusals; // what the view said of the page placements it refused
    int playLists = 0;
};
