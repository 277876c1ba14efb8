#include "ProgramFileLimits.h"

#include <cstdlib>

namespace ProgramFileLimits {

namespace {

bool withinSide(qint64 value)
{
    return std::llabs(value) <= MaxOutputSide;
}

QString describe(const QString& what, const RECT& rect)
{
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

QString beyondOutput(const RECT& screen, const CProgramData& program)
{
    if (!fitsOutput(screen))
        return describe(QStringLiteral("the screen rectangle"), screen);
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
