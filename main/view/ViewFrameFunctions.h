#pragma once

#include "ViewFrame.h"

#include <functional>

// The view's frame as a set of functions, so that the main window can hand the view what
// it asks without deriving from it. An empty function does nothing (or counts no play list).
class ViewFrameFunctions final : public ViewFrame
{
public:
    std::function<void(std::int32_t)> programStart;
    std::function<void(std::int32_t)> channelList;
    std::function<void(int)> layout;
    std::function<void(int)> aside;
    std::function<int()> playLists;
    std::function<void(const QStringList&)> pagesMissing;
    std::function<void(const QString&)> placementRefused;

    void setProgramStart(std::int32_t start) override
    {
        if (programStart)
            programStart(start);
    }
    void copyChlList(std::int32_t mode) override
    {
        if (channelList)
            channelList(mode);
    }
    void playingLayout(int value) override
    {
        if (layout)
            layout(value);
    }
    void moveAside(int value) override
    {
        if (aside)
            aside(value);
    }
    int playListCount() const override { return playLists ? playLists() : 0; }
    void pageFilesMissing(const QStringList& files) override
    {
        if (pagesMissing)
            pagesMissing(files);
    }
    void pagePlacementRefused(const QString& why) override
    {
        if (placementRefused)
            placementRefused(why);
    }
};
