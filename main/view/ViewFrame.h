#pragma once

#include <QStringList>

#include <cstdint>

// What the program view asks of the main frame and, through it, of the sending library
// while it starts and stops play. GUI thread only.
class ViewFrame
{
public:
    virtual ~ViewFrame() = default;

    // The sending library's SetProgramStart: 1 while a program plays, 0 when it stopped.
    virtual void setProgramStart(std::int32_t start) = 0;
    // The sending library's CopyChlList (double-screen mode off: 0).
    virtual void copyChlList(std::int32_t mode) = 0;
    // 0: compact, beside the output window, control panel hidden; 1: back to normal.
    virtual void playingLayout(int layout) = 0;
    // 1: to the right edge of the screen.
    virtual void moveAside(int aside) = 0;
    // Play lists of the document (Pause does nothing without one).
    virtual int playListCount() const = 0;
    // Play found text pages whose files are missing or unreadable; those pages show nothing.
    // A frame that cannot tell the operator ignores it.
    virtual void pageFilesMissing(const QStringList& files) { static_cast<void>(files); }
    // A page was not added, moved or resized since a program file could not hold it there:
    // `why` names the page and the bound. A frame that cannot tell the operator ignores it.
    virtual void pagePlacementRefused(const QString& why) { static_cast<void>(why); }
};
