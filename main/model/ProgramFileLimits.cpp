/*
 * Checks screen, page and window rectangles against MaxOutputSide: fitsOutput tests edges and
 * sides in 64 bits, withinOutput clamps a rectangle that fails, and beyondOutput walks the screen,
 * then each page and its windows, and describes the first one that fails.
 */
#include "ProgramFileLimits.h"

#include <algorithm>
#include <cstdlib>

namespace ProgramFileLimits {

namespace {

bool withinSide(qint64 value)
{
    return std::llabs(value) <= MaxOutputSide;
}

QString describe(const QString& what, const RECT& rect)
{
    // Both %6 take the one MaxOutputSide argument, because arg fills every occurrence of the
    // lowest marker left.
    return QStringLiteral("%1 (%2,%3 - %4,%5) does not fit the largest output the system can drive, "
                          "%6 x %6 pixels")
        .arg(what)
        .arg(rect.left)
        .arg(rect.top)
        .arg(rect.right)
        .arg(rect.bottom)
        .arg(MaxOutputSide);
}

} // namespace

bool fitsOutput(const RECT& rect)
{
    // In 64 bits: the difference of two far edges does not fit 32.
    return withinSide(rect.left) && withinSide(rect.top) && withinSide(rect.right) &&
           withinSide(rect.bottom) && withinSide(qint64(rect.right) - rect.left) &&
           withinSide(qint64(rect.bottom) - rect.top);
}

RECT withinOutput(const RECT& rect)
{
    if (fitsOutput(rect))
        return rect;
    const qint64 side = MaxOutputSide;
    // A reversed rectangle (right before left) gets width 0. Example: left 20000, right 20100
    // gives width 100, and the next line clamps left to 16284, so the result spans 16284 to 16384.
    const qint64 width = std::clamp<qint64>(qint64(rect.right) - rect.left, 0, side);
    const qint64 height = std::clamp<qint64>(qint64(rect.bottom) - rect.top, 0, side);
    const qint64 left = std::clamp<qint64>(rect.left, -side, side - width);
    const qint64 top = std::clamp<qint64>(rect.top, -side, side - height);
    return RECT{std::int32_t(left), std::int32_t(top), std::int32_t(left + width),
                std::int32_t(top + height)};
}

QString beyondOutput(const RECT& screen, const CProgramData& program)
{
    if (!fitsOutput(screen))
        return describe(QStringLiteral("the screen rectangle"), screen);
    // Pages and windows are reported numbered from 1, and only the first misfit found is reported.
    for (int p = 0; p < program.GetPageCount(); ++p) {
        const PAGEINFO& page = *program.pageRecord(p);
        if (!fitsOutput(page.rcPage))
            return describe(QStringLiteral("page %1").arg(p + 1), page.rcPage);
        for (std::size_t w = 0; w < page.vecWindows.size(); ++w) {
            const RECT& rect = page.vecWindows[w].rcWindow;
            if (!fitsOutput(rect))
                return describe(QStringLiteral("window %1 of page %2").arg(w + 1).arg(p + 1), rect);
        }
    }
    return QString();
}

} // namespace ProgramFileLimits
