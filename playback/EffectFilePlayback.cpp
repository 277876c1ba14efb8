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
        qCWarning(lcPlayback) << "effect file" << name << "not played:" << reason;
        return false;
    }
    m_modes = EffectModes::valuesOf(m_values->effect, EffectModes::StackSides::WholeDegrees);
    return true;
}

int EffectFilePlayback::framePeriodMs() const
{
    return m_values ? std::max(1000 / m_values->nFrameRate, 1) : 1;
}

bool EffectFilePlayback::drawFrame(std::uint32_t frame, QRect* changed)
{
    if (changed)
        *changed = QRect();
    return m_values && EffectModes::drawFrame(m_canvas, m_modes, frame, changed);
}

void EffectFilePlayback::copyInto(Surface& frame, const QRect& area, const QRect& changed)
{
    const bool holdsCanvas = m_frameKey != 0 && frame.image().cacheKey() == m_frameKey;
    const QRect copied = holdsCanvas ? changed.intersected(area) : area;
    if (!copied.isEmpty())
        frame.copyFrom(copied.x(), copied.y(), copied.width(), copied.height(), m_canvas, copied.x(),
                       copied.y());
    // A frame without a clip now holds the whole area of the canvas.
    m_frameKey = frame.clip() ? 0 : frame.image().cacheKey();
}
