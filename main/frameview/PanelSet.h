#pragma once

// The property panels beside the program tree as the view drives them: one shown at a time,
// loaded from the view's program and stored back into it. The widgets implement it; the view
// refers to it and does not own it. GUI thread only.
class PanelSet
{
public:
    virtual ~PanelSet() = default;

    // 0 the placeholder picture, 1 the page panel, 2..12 the panel of that window kind.
    virtual void showPanel(int kind) = 0;
    // The page panel: false loads it from the page, true stores it into the page.
    virtual void syncPageData(int page, bool save) = 0;
    // The panel of window kind `kind`: false loads it from the window and its item, true
    // stores it and starts its preview. A kind without a panel does nothing.
    virtual void syncWindowData(int kind, int page, int window, int item, bool save) = 0;
    // The panel of window kind `kind`, just loaded, starts the window's preview as the program
    // holds it and stores nothing: selecting a window changes nothing in it.
    virtual void previewWindow(int kind, int page, int window) = 0;
    // The window was moved or sized with the tracker: its position fields are read again.
    virtual void refreshPosition(int kind, int page, int window) = 0;
};
