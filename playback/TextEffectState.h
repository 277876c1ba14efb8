#pragma once

#include "CellPicker.h"
#include "ClockContentCache.h"
#include "EffectFilePlayback.h"
#include "Surface.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QString>

#include <QSize>
#include <vector>

// What an effect step tells the text window to do next.
enum class EffectNext
{
    GoOn,   // a step of the motion was drawn
    Hold,   // the finished picture is held (or the hold has just handed over to the exit phase)
    Exit,   // the frame is prepared: run one step of the exit effect m_effect.nExitEffect
    Finish, // end the item without an exit effect
};

// How the hold of a finished picture ends.
enum class HoldEnd
{
    ExitPhase,
    // Text content (picture mode 2) has shown all of itself: finish; any other mode goes
    // to the exit phase.
    FinishTextElseExit,
};

// The state the text window's effects share: the item's effect block, progress, hold and
// phase, the effect area and the three pictures (frame, page, strip). The text window owns
// one; the effect functions read and change it on the window's owner thread. Effects draw
// into m_dcFrame only; a clip they set on it stays until they clear it or the pictures are
// built again.
struct TextEffectState
{
    WINDOWEFFECTBLOCK m_effect{};
    int m_nPos = 0;       // progress in pixels; 0 at start and after each phase change
    int m_nStep = 1;      // pixels added to m_nPos per tick
    int m_bExitPhase = 1; // 1 once the hold is over and the exit effect runs
    int m_nHoldCount = 0; // ticks the finished picture has been held
    int m_nHoldScale = 200;
    // Sweep counters of the radar effects: kept by the window across its items and set
    // back only at the end of a sweep, so a radar item played again goes on from them.
    int m_nSweepA = 0;
    int m_nSweepB = 0;
    int m_nSweepC = 0;
    CellPicker m_cellPicker;         // the mosaics' random cells
    EffectFilePlayback m_effectFile; // the effect file of a 4200 item and its canvas
    QRect m_rcClient;                // the effect area: (0, 0) .. (W, H) of the frame
    QRect m_rcWindow;                // sizes the frame and the page
    int m_nStripWidth = 0;           // text extent + 16, at least W
    int m_nStripHeight = 0;
    int m_nFixedTextLen = 0;
    Surface m_dcFrame;
    Surface m_dcPage;                 // the content at window size: the source in picture mode 1
    Surface m_dcStrip;                // the content at its own size: the source in picture mode 2
    ClockContentCache m_clockContent; // what the clock and date effects last laid out
    // What a chessboard's cells last left in the frame. Keyed copies in place leave a pixel
    // as one of them leaves it, however often and in whatever order they come, so a step
    // whose cells cover no more than the frame holds changes nothing, and one that grows
    // them need only copy what they add.
    struct DrawnCells
    {
        static constexpr int kWhole = 1 << 30; // the frame holds the source over the area
        qint64 frameKey = 0;                   // the frame's cache key after them; 0: none
        qint64 sourceKey = 0;
        const Surface* source = nullptr;
        COLORREF key = 0;
        QSize area;
        bool horizontal = true;
        int width = 0;    // every cell of the grid copied this wide (or kWhole)
        int heldFrom = 0; // and the first cells of a held step that started at this progress
    };
    DrawnCells m_drawnCells;

    int clientWidth() const { return m_rcClient.width(); }
    int clientHeight() const { return m_rcClient.height(); }
    // The page for picture mode 1, the strip for 2, else null.
    const Surface* sourcePicture() const;

    // Builds the three pictures anew for an effect area of `client` (no clip on the frame).
    void CreateBuffers(const QSize& client, Surface::Format format);
    // Composes the content: the page (source 1), the strip (2) or the text straight onto
    // the frame (0).
    void DrawContent(int source);
    // The item's text (szText up to its terminator).
    QString text() const;
    // The size of the item's text in its font.
    QSize measureText() const;

    // Copies `size` of `source` at `from` to `to` of the frame, within the effect area; the
    // part of the target whose source lies outside the source picture is filled with the
    // background colour.
    void copyToFrame(const QPoint& to, const QSize& size, const Surface& source, const QPoint& from);
    // Copies the effect area of `source` whole into the frame.
    void copyWholeToFrame(const Surface& source);
    // Copies `rects` of `source` to the same place in the frame, in one pass through a clip
    // (the frame's clip is none afterwards). `key`: source pixels of the background colour
    // are not copied.
    enum class Copy
    {
        Plain,
        Keyed,
    };
    void copyRectsInPlace(const std::vector<QRect>& rects, const Surface& source, Copy copy = Copy::Plain);
    // Sets `clip` as the frame's clip (it stays set) and copies the effect area of `source`
    // (when given) whole into the frame through it.
    void copyThroughClip(Region&& clip, const Surface* source);
    void fillFrameWithBackground();
    // Fills `area` of the frame with the background colour.
    void fillFrame(const QRect& area);

    // One call of the hold of a finished picture; true when the hold has just ended
    // (m_nPos is 0 again). `scale` weighs the stay in place of m_nHoldScale.
    bool holdTick() { return holdTick(m_nHoldScale); }
    bool holdTick(int scale);
    void enterExitPhase();
    // One call of the hold, ending as `end` says.
    EffectNext hold(HoldEnd end) { return hold(end, m_nHoldScale); }
    EffectNext hold(HoldEnd end, int scale);
    // The exit phase of most effects: the effect area filled with the background, then
    // one step of the exit effect.
    EffectNext exitPhase();

private:
    void placePicture(Surface& target, bool keyed);
    // Whether placePicture(m_dcPage, false) writes every pixel of the page.
    bool pictureCoversPage() const;
    void drawText(Surface& target);

    Surface m_backRow; // one row of the background colour, the source of background fills
};
