#include "EffectFilePlayback.h"

#include "PlaybackLog.h"

#include <algorithm>
#include <cmath>

namespace {

// Files store the direction in radians; the animations turn it into whole degrees with pi
// taken as 3.141592653. A value no whole degree can hold counts as 0.
std::int32_t degreesOf(double radians)
{
    const double degrees = radians * 180.0 / 3.141592653;
    return std::isfinite(degrees) && std::abs(degrees) < 2e9 ? std::int32_t(degrees) : 0;
}

EffectModes::Values modesOf(const EffectFileValues& file)
{
    EffectModes::Values v;
    v.mode = file.nEffectMode;
    v.bandWidth = file.nBandWidth;
    v.moveDegrees = degreesOf(file.dAngle);
    v.stackTurn = v.moveDegrees; // not reduced: only 0, 90, 180 and 270 turn the pile
    v.rampVariant = file.nSubMode3;
    v.outward = file.bAltShape4;
    v.shape = file.nShapeParam4;
    v.useSecondList = file.bUseColorList2;
    v.clockwise = file.bAltShape5;
    v.bandVariant = file.nSubMode6;
    v.firstList = file.colorList1;
    v.secondList = file.colorList2;
    return v;
}

} // namespace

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
    if (!m_values) {
        qCWarning(lcPlayback) << "effect file" << name << "not played:" << reason;
        return false;
    }
    m_modes = modesOf(*m_values);
    return true;
}

int EffectFilePlayback::framePeriodMs() const
{
    return m_values ? std::max(1000 / m_values->nFrameRate, 1) : 1;
}

bool EffectFilePlayback::drawFrame(std::uint32_t frame)
{
    return m_values && EffectModes::drawFrame(m_canvas, m_modes, frame);
}
