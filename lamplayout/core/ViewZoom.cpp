/*
 * Zoom and pan arithmetic for the lamp views. Zoom factors change by adding fixed steps, each with
 * its own floor and ceiling.
 */
#include "ViewZoom.h"

#include <algorithm>

namespace ViewZoom {

double wheelStep(double factor, bool up)
{
    // Going up, any factor at 100 or above returns 100. From exactly 0.1 the step is 0.1, so 0.1
    // becomes 0.2 and not 0.5.
    if (up) {
        if (factor >= 100)
            return 100;
        if (factor == 0.1)
            return 0.2;
        return factor + 0.4;
    }
    // Going down, 0.5 gives about 0.1 and 0.4 gives exactly 0.1, so the factor never drops below
    // 0.1.
    return factor > 0.41 ? factor - 0.4 : 0.1;
}

double zoomIn(double factor)
{
    return factor < 10 ? factor + 0.2 : 10;
}

double zoomOut(double factor)
{
    return factor > 0.21 ? factor - 0.2 : 0.1;
}

double previewScale(const QSize& viewport, const QRectF& sceneRect)
{
    if (sceneRect.width() <= 0 || sceneRect.height() <= 0)
        return 1.0;
    // The integer division trims the viewport to multiples of 20. Example: a 415x305 viewport
    // against a 100x200 scene gives min(400/50, 300/100) = 3.
    const int w = viewport.width() / 20 * 20;
    const int h = viewport.height() / 20 * 20;
    return std::min(w / (0.5 * sceneRect.width()), h / (0.5 * sceneRect.height()));
}

QPointF panCentre(const QSize& viewport, const QPointF& from, const QPointF& to, double factor)
{
    // The viewport half sizes use integer division, so an odd width loses half a pixel.
    return QPointF(viewport.width() / 2 - (to.x() - from.x()) * factor,
                   viewport.height() / 2 - (to.y() - from.y()) * factor);
}

} // namespace ViewZoom
