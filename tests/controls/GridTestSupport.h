/*
 * Declares the test doubles the grid tests share. RecordingWindow implements GridWindow by storing
 * each request from the grid in a public field or counter that the tests read back: invalidated
 * rectangles, scroll layout, clipboard, cursor, tip text and more. Its Editor records what the
 * grid forwards to an in-place editor and reports the end of an edit back to the grid. NotifyLog
 * keeps every notification in order and can refuse one code. rgb converts a COLORREF into the QRgb
 * that painted images hold.
 */
#pragma once

#include "GridCore.h"
#include "GridEditor.h"
#include "GridWindow.h"

#include "Colour.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A window for a grid without widgets: it records what the grid asks and opens editors that
// the test ends by hand.
class RecordingWindow : public GridWindow
{
public:
    // Holds the cell, text and first character the grid opened it with. passed and pastes collect
    // what the grid forwards while it is open.
    class Editor : public GridEditor
    {
    public:
        Editor(GridCore& grid, int row, int col, QString text, unsigned firstChar)
            : m_grid(grid), row(row), col(col), text(std::move(text)), firstChar(firstChar)
        {
        }
        // An end requested by the grid carries no ending key, so it is reported as 0.
        void FinishEdit() override { finish(0); }
        void PassChar(unsigned character) override { passed.push_back(character); }
        void PasteText() override { ++pastes; }
        // Reports the text and the ending key as the real editor does.
        void finish(unsigned key);

        GridCore& m_grid;
        int row;
        int col;
        QString text;
        unsigned firstChar;
        std::vector<unsigned> passed;
        int pastes = 0;
        bool finished = false;
    };

    explicit RecordingWindow(GridCore& grid, QSize client = QSize(400, 300));
    ~RecordingWindow() override;

    void invalidate(const QRect& rect) override { invalidated.push_back(rect); }
    void invalidateAll() override { ++fullRepaints; }
    // Fixed 16-pixel bars keep the tests' layout arithmetic exact: a 100-pixel-wide client with a
    // vertical bar leaves 84 pixels for cells.
    QSize scrollBarExtents() const override { return QSize(16, 16); }
    void applyScrollBars(const GridScrollLayout& applied, QPoint position) override;
    GridEditor* createInPlaceEditor(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                    const QString& text, unsigned firstChar) override;
    void showTitleTip(const QRect&, const QString& text, int, const QRect&, const LOGFONTW*, COLORREF,
                      COLORREF) override
    {
        tipText = text;
    }
    void hideTitleTip() override { tipText.clear(); }
    void setCursorShape(GridCursor shape) override { cursor = shape; }
    void setWaitCursor(bool) override {}
    void takeKeyboardFocus() override { ++focusTaken; }
    void startAutoScrollTimer(int) override { timerRunning = true; }
    void stopAutoScrollTimer() override { timerRunning = false; }
    void setTrackingLine(const QRect& line) override { trackingLine = line; }
    QPoint cursorPosition() const override { return pointer; }
    int doDragDrop(const QString& text) override
    {
        dragged.push_back(text);
        // With no onDrag set, a drag changes nothing and reports DROPEFFECT_NONE to the grid.
        return onDrag ? onDrag(text) : DROPEFFECT_NONE;
    }
    void setClipboardText(const QString& text) override { clipboard = text; }
    bool clipboardText(QString& text) const override
    {
        text = clipboard;
        // A null clipboard means there is no text, so clipboardText fails until a test or
        // OnEditCopy sets it; an empty but non-null string counts as text.
        return !clipboard.isNull();
    }
    void moveToNextControl(bool) override { ++controlMoves; }
    void postCommand() override { ++commands; }

    // The newest editor, or null before any has been opened.
    Editor* editor() const { return editors.empty() ? nullptr : editors.back().get(); }

    GridCore& grid;
    std::vector<QRect> invalidated;
    int fullRepaints = 0;
    // Whatever the grid last passed to applyScrollBars, together with scrollPosition.
    GridScrollLayout layout;
    QPoint scrollPosition;
    std::vector<std::unique_ptr<Editor>> editors;
    QString tipText;
    // Starts as the arrow, so a test can tell whether the grid ever set a shape.
    GridCursor cursor = GridCursor::Arrow;
    int focusTaken = 0;
    bool timerRunning = false;
    QRect trackingLine;
    QPoint pointer;
    std::vector<QString> dragged;
    std::function<int(const QString&)> onDrag; // what happens during a drag
    QString clipboard;
    int controlMoves = 0;
    int commands = 0;
};

// The notifications a grid sends its owner, with an answer per code.
struct NotifyLog
{
    struct Entry
    {
        // Copied from the record's header code, row, column and text at the time it was sent.
        int code;
        int row;
        int col;
        QString text;
    };
    explicit NotifyLog(GridCore& grid);

    std::vector<int> codes() const;
    int count(int code) const;

    std::vector<Entry> entries;
    int refuseCode = 0; // a code answered with -1
};

// Fills every cell with "row:col".
void fillCells(GridCore& grid);

// The RGB32 pixel that a record's colour paints.
inline QRgb rgb(COLORREF colour)
{
    // COLORREF keeps red in the low byte, while QRgb keeps it higher up, so the channels are taken
    // apart and put back together to compare with QImage::pixel.
    return qRgb(redOf(colour), greenOf(colour), blueOf(colour));
}
