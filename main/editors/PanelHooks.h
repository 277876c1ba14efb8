#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class PanelView;
class ViewPreviews;

// What the property panels ask of the output window and the main frame beyond the view.
// Every hook may be empty (nothing happens, a query answers "none"). GUI thread only.
struct PanelHooks
{
    std::function<void(int)> setLineType;              // tracker line type = border style
    std::function<void(bool)> enableTracking;          // false while the window is locked
    std::function<bool(const QString&)> loadBackImage; // page picture as the background
    std::function<void(bool, int)> setPictureMode;     // background-picture flag and mode
    std::function<QSize()> screenSize;                 // the output window's rectangle
    std::function<QPoint()> screenOrigin;              // its top-left corner on the screen
    std::function<void()> saveAreaConfig;              // rewrite area.cfg
    std::function<void()> updateAreaRect;              // the sending library reads it again
    std::function<void()> programChanged;              // the program counts as not saved
};

// The view the panels edit, its previews and the hooks beside them; the view and its
// previews outlive the panels.
struct PanelContext
{
    PanelView& view;
    ViewPreviews& previews;
    PanelHooks hooks;
};
