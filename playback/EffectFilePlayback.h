#pragma once

#include "EffectFile.h"
#include "EffectModes.h"
#include "Surface.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <map>

// What the text window keeps for an effect-file item (4200): the file's values and the
// canvas its animation draws on, which keeps its picture from frame to frame. Owner thread
// of the window.
class EffectFilePlayback
{
public:
    // Reads the file for a new item and makes a black canvas of `size`; false when the file
    // cannot be played (the reason is logged, once for each file until it plays), and the item
    // then ends on its first tick.
    bool load(const QString& path, const QSize& size);
    // The same for the bytes of a file.
    bool loadBytes(const QByteArray& bytes, const QSize& size);
    bool loaded() const { return m_values.has_value(); }
    // The frame timer's period: 1000 / the file's frame rate, at least 1 millisecond.
    int framePeriodMs() const;
    const EffectFileValues& values() const { return *m_values; }
    // Draws frame `frame` on the canvas; false for a mode that draws nothing. What the frame
    // changed is kept for the next copyInto.
    bool drawFrame(std::uint32_t frame);
    const Surface& canvas() const { return m_canvas; }

    // Brings `frame` (its `area` from the top left) to the canvas: the whole area is copied,
    // or, when the frame holds the canvas as this last left it and has not been written
    // since (its image's cache key, which every write changes, is the one this left), only
    // what the last frame changed: by the same fills where it only filled, else by a copy of
    // the changed part. A window builds its frame anew, or draws on it, between two frames.
    void copyInto(Surface& frame, const QRect& area);
    // drawFrame(frame) and then copyInto(target, area), where a mode that paints every row
    // anew copies each row into the target as it goes. False, the target left as it is,
    // for a mode that draws nothing.
    bool drawFrameInto(std::uint32_t frame, Surface& target, const QRect& area);

private:
    bool start(std::optional<EffectFileValues> values, const QSize& size, const QString& name,
               const QString& reason);

    std::optional<EffectFileValues> m_values;
    EffectModes::Values m_modes;
    Surface m_canvas;
    EffectModes::FrameChange m_change;    // of the last drawFrame
    qint64 m_frameKey = 0;                // the frame's cache key after the last copy; 0: none since the load
    std::map<QString, QString> m_refused; // the files refused since they last played, with why
};
