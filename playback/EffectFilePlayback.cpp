#include "EffectFilePlayback.h"

#include "PlaybackLog.h"

#include <algorithm>

bool EffectFilePlayback::load(const QString& path, const QSize& size)
{
    QString reason;
    std::optional<EffectFileValues> values = EffectFile::read(path, reason);
    return start(std::move(values), size, path, reason);
}

bool EffectFilePlayback::loadBytes(const QByteArray& bytes, const QSize& size)
{
    QString reason;
    std::optional<EffectFileValues> values = EffectFile::parse(bytes, reason);
    return start(std::move(values), size, QString(), reason);
}

bool EffectFilePlayback::start(std::optional<EffectFileValues> values, const QSize& size, const QString& name,
                               const QString& reason)
{
    m_values = std::move(values);
    m_canvas.reset(std::max(size.width(), 0), std::max(size.height(), 0));
    m_frameKey = 0;
    if (!m_values) {
        // A window plays its list again and again: a file it cannot play is said once.
        QString& said = m_refused[name];
        if (said != reason)
            qCWarning(lcPlayback) << "effect file" << name << "not played:" << reason;
        said = reason;
        return false;
    }
    m_refused.erase(name);
    m_modes = EffectModes::valuesOf(m_values->effect, EffectModes::StackSides::WholeDegrees);
    return true;
}

int EffectFilePlayback::framePeriodMs() const
{
    return m_values ? std::max(1000 / m_values->nFrameRate, 1) : 1;
}

namespace {

// Whether the fills cover few rows each: a fill is drawn row by row, and many narrow fills
// cost more than a copy of the rows they change.
bool fillsCoverFewRows(const EffectModes::FrameChange& change)
{
    long long rows = 0;
    for (const EffectModes::Fill& fill : change.fills)
        rows += fill.rect.height();
    return rows <= 2LL * change.changed.height();
}

} // namespace

bool EffectFilePlayback::drawFrame(std::uint32_t frame)
{
    if (!m_values) {
        m_change = EffectModes::FrameChange();
        return false;
    }
    return EffectModes::drawFrame(m_canvas, m_modes, frame, m_change);
}

bool EffectFilePlayback::drawFrameInto(std::uint32_t frame, Surface& target, const QRect& area)
{
    if (!m_values) {
        m_change = EffectModes::FrameChange();
        return false;
    }
    m_change.mirror = &target;
    m_change.mirrorArea = area;
    const bool drawn = EffectModes::drawFrame(m_canvas, m_modes, frame, m_change);
    m_change.mirror = nullptr;
    if (!drawn)
        return false;
    if (m_change.mirrored)
        m_frameKey = target.image().cacheKey();
    else
        copyInto(target, area);
    return true;
}

void EffectFilePlayback::copyInto(Surface& frame, const QRect& area)
{
    const bool holdsCanvas = m_frameKey != 0 && frame.image().cacheKey() == m_frameKey;
    if (holdsCanvas && m_change.onlyFills && fillsCoverFewRows(m_change)) {
        // Filling costs a write where a copy costs a read as well.
        for (const EffectModes::Fill& fill : m_change.fills)
            frame.fillRect(fill.rect.intersected(area), fill.colour);
    } else {
        const QRect copied = holdsCanvas ? m_change.changed.intersected(area) : area;
        if (!copied.isEmpty())
            frame.copyFrom(copied.x(), copied.y(), copied.width(), copied.height(), m_canvas, copied.x(),
                           copied.y());
    }
    // A frame without a clip now holds the whole area of the canvas.
    m_frameKey = frame.clip() ? 0 : frame.image().cacheKey();
}
