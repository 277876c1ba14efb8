#pragma once

#include "ProgramData.h"
#include "WinTypes.h"

// What the main frame asks of the program view: the program it holds, whether it plays,
// and the steps of loading, discarding and stopping. The view owns its program; the frame
// reads it through this interface. GUI thread only.
class FrameView
{
public:
    virtual ~FrameView() = default;

    virtual bool isPlaying() const = 0;
    virtual const CProgramData& program() const = 0;
    virtual COLORREF screenBack() const = 0;
    virtual COLORREF trackerFrame() const = 0;

    // Empties the program tree, the item list and the program (pages from the last to the
    // first) and the play-list list box, and stops the previews of the program's windows.
    virtual void discardProgram() = 0;
    // Takes a program read whole from a file with its two colours and shows it; with a page,
    // page 0 is selected. `noSelection` is the view's no-selection flag after the load.
    virtual void loadProgram(CProgramData program, COLORREF screenBack, COLORREF trackerFrame,
                             bool noSelection) = 0;
    // Appends an ordinary page; `direction` 0 places it right of the others, 1 below them.
    virtual void AddPage(int direction) = 0;
    // Shows the property panel of the selection, or hides every panel (0).
    virtual void ShowPropertyPanel(int show) = 0;
    // Gives the page that width and height, keeping its top-left corner; false for a bad page.
    virtual bool ResizePage(int page, int width, int height) = 0;

    // Stops playing before the program closes itself at a set time.
    virtual void StopForExit() = 0;
    // Stops playing as the frame is destroyed, without telling the sending library.
    virtual void StopOnClose() = 0;
    // Stops when playing, then plays.
    virtual void RestartPlay() = 0;
    // Stops playing before a test pattern covers the output window.
    virtual void StopForTest() = 0;
};
