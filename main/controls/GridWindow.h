#pragma once

#include "Colour.h"
#include "LogFont.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class GridEditor;

// Scroll bars as the grid lays them out: which are shown, the highest position each can
// take (pixels of content beyond the page) and the page (the scrolling area's extent).
struct GridScrollLayout
{
    bool vertVisible = false;
    bool horzVisible = false;
    int vertMaxPos = 0;
    int horzMaxPos = 0;
    int vertPage = 0;
    int horzPage = 0;
};

enum class GridCursor
{
    Arrow,
    SizeWE,
    SizeNS,
};

// What the grid's logic asks of the window that shows it. The grid holds a non-owning
// pointer to its window; a grid without one (tests, off-screen use) skips these calls.
// GUI thread.
class GridWindow
{
public:
    virtual ~GridWindow() = default;

    virtual void invalidate(const QRect& rect) = 0;
    virtual void invalidateAll() = 0;
    // Width of a vertical and height of a horizontal scroll bar.
    virtual QSize scrollBarExtents() const = 0;
    virtual void applyScrollBars(const GridScrollLayout& layout, QPoint position) = 0;

    // Opens an in-place editor over `rect` (client coordinates, right and bottom included).
    virtual GridEditor* createInPlaceEditor(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                            const QString& text, unsigned firstChar) = 0;
    virtual void showTitleTip(const QRect& rect, const QString& text, int xOffset, const QRect& hover,
                              const LOGFONTW* font, COLORREF textColour, COLORREF backColour) = 0;
    virtual void hideTitleTip() = 0;

    virtual void setCursorShape(GridCursor cursor) = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual void takeKeyboardFocus() = 0;
    virtual void startAutoScrollTimer(int periodMs) = 0;
    virtual void stopAutoScrollTimer() = 0;
    // The inverted line shown while a row or column is sized; an empty rectangle removes it.
    virtual void setTrackingLine(const QRect& line) = 0;
    // The mouse pointer in client coordinates.
    virtual QPoint cursorPosition() const = 0;

    // Runs a drag of `text` (empty for a column drag); returns the drop effect.
    virtual int doDragDrop(const QString& text) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    // False when the clipboard offers no text.
    virtual bool clipboardText(QString& text) const = 0;
    // Moves the keyboard focus to the next (or previous) control of the dialog.
    virtual void moveToNextControl(bool previous) = 0;
    // Tells the owner that the grid was clicked (queued).
    virtual void postCommand() = 0;
};
