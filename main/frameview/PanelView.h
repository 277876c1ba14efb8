#pragma once

#include "ProgramData.h"
#include "WinTypes.h"

#include <QString>

class PanelSet;

// What the property panels ask of the program view: the program they edit and the
// selection in it, the tree's labels, the pages' places, and the output window's tracker
// and repaint. The view implements it and outlives the panels. GUI thread only.
class PanelView
{
public:
    virtual ~PanelView() = default;

    virtual const CProgramData& program() const = 0;
    // The program as the panels edit it: a change counts at once.
    virtual CProgramData& editProgram() = 0;
    // The selected page and window (-1: none; the window is -1 when a page is selected).
    virtual int selectedPage() const = 0;
    virtual int selectedWindow() const = 0;

    // The selected tree item's label: the name a panel gave the window or the page.
    virtual void SetWindowItemText(const QString& text) = 0;
    virtual void SetPageItemText(const QString& text) = 0;
    // Moves the pages that page `page` now overlaps out of its way; false, with nothing moved
    // and the operator told why, when a program file could not hold a page there.
    virtual bool MovePagesAside(int page) = 0;

    // The selected window's rectangle becomes the output window's tracker.
    virtual void SyncTrackerRect() = 0;
    // The tracker frame in `colour`.
    virtual void setTrackerColor(COLORREF colour) = 0;
    // The output window shows the pages again rather than the page panel's picture.
    virtual void clearOutputPicture() = 0;
    virtual void refreshOutput() = 0;

    // The panels the view shows and loads (nullptr: none); not owned.
    virtual void setPanels(PanelSet* panels) = 0;
};
