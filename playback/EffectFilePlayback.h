#pragma once

#include "EffectFile.h"
#include "EffectModes.h"
#include "Surface.h"

#include <QSize>
#include <QString>

// What the text window keeps for an effect-file item (4200): the file's values and the
// canvas its animation draws on, which keeps its picture from frame to frame. Owner thread
// of the window.
class EffectFilePlayback
{
public:
    // Reads the file for a new item and makes a black canvas of `size`; false when the file
    // cannot be played (the reason is logged), and the item then ends on its first tick.
    bool load(const QString& path, const QSize& size);
    // The same for the bytes of a file.
    bool loadBytes(const QByteArray& bytes, const QSize& size);
    bool loaded() const { return m_values.has_value(); }
    // The frame timer's period: 1000 / the file's frame rate, at least 1 millisecond.
    int framePeriodMs() const;
    const EffectFileValues& values() const { return *m_values; }
    // Draws frame `frame` on the canvas; false for a mode that draws nothing.
    bool drawFrame(std::uint32_t frame);
    const Surface& canvas() const { return m_canvas; }

private:
    bool start(std::optional<EffectFileValues> values, const QSize& size, const QString& name,
               const QString& reason);

    std::optional<EffectFileValues> m_values;
    EffectModes::Values m_modes;
    Surface m_canvas;
};
