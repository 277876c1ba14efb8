#include "EffectRenderer.h"

#include "Surface.h"
#include "UnaidedObject.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// The designer converts degrees with this value of pi; angles are turned back with it.
constexpr double kPi = 3.1415926535;

int degreesOf(double radians)
{
    return static_cast<int>(radians * 180.0 / kPi);
}

// Integer part of the diagonal of a w x h surface.
int diagonalOf(int width, int height)
{
    return static_cast<int>(std::sqrt(double(width) * width + double(height) * height));
}

QColor opaque(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

const std::vector<COLORREF>& bandColours(const EFFECTPARAM& effect)
{
    return effect.bGradientTransition ? effect.vecTransColors : effect.vecKeyColors;
}

COLORREF entry(const std::vector<COLORREF>& list, std::uint32_t index)
{
    return list[index % list.size()];
}
} // namespace

COLORREF EffectRenderer::effectColour(const EFFECTPARAM& effect, std::uint32_t index)
{
    if (effect.nStep <= 0 || effect.vecKeyColors.empty())
        return 0;
    if (!effect.bGradientTransition)
        return entry(effect.vecKeyColors, index);
    return effect.vecTransColors.size() < 2 ? 0 : entry(effect.vecTransColors, index);
}

void EffectRenderer::drawFrame(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    if (surface.isNull())
        return;
    // Every kind divides by its step: a record without one gets black (flash) or nothing.
    if (effect.nStep <= 0) {
        if (effect.nEffectKind == Flash && !effect.vecKeyColors.empty())
            surface.fill(0);
        return;
    }
    switch (effect.nEffectKind) {
    case Move:
        drawMove(surface, effect, tick);
        break;
    case Flash:
        drawFlash(surface, effect, tick);
        break;
    case Stack:
        drawStack(surface, effect, tick);
        break;
    case Gradient:
        drawGradient(surface, effect, tick);
        break;
    case Diffuse:
    case Symmetric:
        drawRings(surface, effect, tick);
        break;
    case Rotate:
        drawRotate(surface, effect, tick);
        break;
    default:
        break;
    }
}

void EffectRenderer::drawFlash(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    const std::uint32_t index = tick / static_cast<std::uint32_t>(effect.nStep);
    if (effect.vecKeyColors.empty())
        return;
    if (!effect.bGradientTransition)
        surface.fill(effectColour(effect, index));
    else if (effect.vecTransColors.size() >= 2)
        surface.fill(entry(effect.vecTransColors, index));
}

void EffectRenderer::drawGradient(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    const std::uint32_t u = tick / static_cast<std::uint32_t>(effect.nStep);
    switch (effect.nColorScheme) {
    case 0:
        if (tick > 0) {
            const auto level = static_cast<std::uint8_t>(u % 256);
            surface.fill(makeColourRef(level, level, level));
        }
        break;
    case 1: {
        const std::uint32_t v = u % 768;
        const auto b = static_cast<std::uint8_t>(255 - v % 256);
        const std::uint32_t band = v / 256;
        surface.fill(makeColourRef(band == 0 ? b : 0, band == 1 ? b : 0, band == 2 ? b : 0));
        break;
    }
    case 2: {
        const std::uint32_t v = u % 1280;
        const auto b = static_cast<std::uint8_t>(v % 256);
        const auto fall = static_cast<std::uint8_t>(255 - b);
        const COLORREF bands[5] = {makeColourRef(255, b, 0), makeColourRef(fall, 255, 0),
                                   makeColourRef(0, 255, b), makeColourRef(0, fall, 255),
                                   makeColourRef(b, 0, 255)};
        surface.fill(bands[v / 256]);
        break;
    }
    case 4:
        if (effect.bGradientTransition) {
            if (effect.vecTransColors.size() >= 2)
                surface.fill(entry(effect.vecTransColors, u));
        } else if (!effect.vecKeyColors.empty()) {
            surface.fill(effectColour(effect, u));
        }
        break;
    default:
        break;
    }
}

void EffectRenderer::drawStack(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    const int s = effect.nStep;
    const int width = surface.width();
    const std::uint32_t rows = static_cast<std::uint32_t>(surface.height() / s + 1);
    const auto perPile = static_cast<std::uint32_t>(CUnaidedObject::GetSumCount(static_cast<int>(rows)));
    const std::uint32_t piles = tick / perPile;
    std::uint32_t p = tick % perPile;
    const std::vector<COLORREF>& list = bandColours(effect);
    if (!effect.vecKeyColors.empty()) {
        surface.fill(0);
        if (!list.empty()) {
            std::uint32_t free = rows;
            while (free > 0 && p / free > 0) {
                p -= free;
                --free;
            }
            const std::uint32_t offset = piles * rows;
            for (std::uint32_t j = 0; j < rows - free; ++j)
                surface.fillRect(QRect(0, int(rows - 1 - j) * s, width, s), entry(list, offset + j));
            surface.fillRect(QRect(0, int(p) * s, width, s), entry(list, offset + rows - free));
        }
    }
    turnStack(surface, effect.dAngle);
}

void EffectRenderer::turnStack(Surface& surface, double angle)
{
    // Rotated clockwise by the side's angle, then mirrored left to right: the pile ends up
    // at the bottom (0), right (90), top (180) or left (270). Other angles stay unturned.
    // The designer stores exactly these four values; they are compared as they stand, since
    // turning them back into degrees may fall just short of a whole number.
    const double sides[4] = {0.0, 1.57079632675, 3.1415926535, 4.71238898025};
    const auto side = std::find(std::begin(sides), std::end(sides), angle);
    if (side == std::end(sides))
        return;
    const int degrees = 90 * static_cast<int>(side - std::begin(sides));
    QImage turned = surface.image().transformed(QTransform().rotate(degrees)).mirrored(true, false);
    if (turned.size() != surface.image().size())
        turned = turned.scaled(surface.image().size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const Surface source(turned);
    surface.copyFrom(0, 0, surface.width(), surface.height(), source, 0, 0);
}

void EffectRenderer::drawRotate(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    if (effect.vecKeyColors.empty())
        return;
    const int s = effect.nStep;
    const double width = surface.width();
    const double height = surface.height();
    const double e = std::sqrt(width * width + height * height);
    const QRectF box((width - e) / 2, (height - e) / 2, e, e);
    double slices = 360.0 / s;
    if (slices > tick)
        slices = double(tick) + 1; // the wheel builds up over the first ticks
    QPainter painter(&surface.image());
    painter.setPen(Qt::NoPen);
    for (int j = static_cast<int>(slices); j >= 0; --j) {
        const std::uint32_t back = tick - static_cast<std::uint32_t>(j); // wraps below 0 by design
        const COLORREF colour =
            effect.bGradientTransition ? effectColour(effect, back + 1) : entry(effect.vecKeyColors, back);
        const int start = effect.bClockwise ? (s * j + 270) % 360 : (630 - (j + 1) * s) % 360;
        // Angles here run clockwise on the screen; the painter's run anticlockwise.
        painter.setBrush(opaque(colour));
        painter.drawPie(box, -start * 16, -s * 16);
    }
}

void EffectRenderer::drawRings(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    const int s = effect.nStep;
    const int width = surface.width();
    const int height = surface.height();
    const std::uint32_t k = static_cast<std::uint32_t>(diagonalOf(width, height) / (2 * s));
    const std::uint32_t rings = std::min(k + 1, tick);
    const double halfW = width / 2;
    const double halfH = height / 2;
    const bool symmetric = effect.nEffectKind == Symmetric;
    if (symmetric ? (effect.nSymmetricMode < 0 || effect.nSymmetricMode > 3)
                  : (effect.nDiffuseShape != 0 && effect.nDiffuseShape != 1))
        return;
    QPainter painter(&surface.image());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (std::uint32_t ring = 0; ring < rings; ++ring) {
        QPen pen(opaque(effectColour(effect, tick - ring)));
        pen.setWidth(s);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // Outwards the ring grows from the centre; inwards it is counted from the outside.
        const bool outwards =
            symmetric ? (effect.nSymmetricMode == 0 || effect.nSymmetricMode == 2) : effect.bDiffuseOut != 0;
        const double n = outwards ? double(ring) : double(k - ring);
        const double half = (n + 0.5) * s;
        const double side = (2 * n + 1) * s;
        if (symmetric) {
            const bool vertical = effect.nSymmetricMode < 2;
            painter.drawRect(vertical ? QRectF(halfW - half, -s, side, height + 2.0 * s)
                                      : QRectF(-s, halfH - half, width + 2.0 * s, side));
        } else if (effect.nDiffuseShape == 0) {
            painter.drawRect(QRectF(halfW - half, halfH - half, side, side));
        } else {
            painter.drawEllipse(QRectF(halfW - half, halfH - half, side, side));
        }
    }
}

void EffectRenderer::drawMove(Surface& surface, const EFFECTPARAM& effect, std::uint32_t tick)
{
    const std::vector<COLORREF>& list = bandColours(effect);
    if (effect.vecKeyColors.empty() || list.empty())
        return;
    const int s = effect.nStep;
    const int w = surface.width();
    const int h = surface.height();
    const int length = 2 * diagonalOf(w, h);
    int a = degreesOf(effect.dAngle) % 360;
    if (a != 180 && a != -180 && a < 0)
        a = (std::abs(a) + 180) % 360;

    QPainter painter(&surface.image());
    for (int i = 0; i < length; ++i) {
        QPen pen(opaque(entry(list, static_cast<std::uint32_t>(i / s) + tick)));
        pen.setWidth(s);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);

        int theta = 0;
        QPoint anchor;
        bool vertical = true;
        if (a == 180 || a == -180) {
            anchor = QPoint(i, h - 1);
        } else if (a <= 45) {
            theta = a;
            anchor = QPoint(w - 1 - i, 0);
        } else if (a <= 89) {
            theta = a - 90;
            anchor = QPoint(w - 1, i);
            vertical = false;
        } else if (a <= 135) {
            theta = a - 90;
            anchor = QPoint(0, i);
            vertical = false;
        } else if (a <= 179) {
            theta = a - 180;
            anchor = QPoint(i, 0);
        } else if (a <= 225) {
            theta = 180 - a;
            anchor = QPoint(w - 1 - i, h - 1);
        } else if (a <= 269) {
            theta = 270 - a;
            anchor = QPoint(w - 1, h - 1 - i);
            vertical = false;
        } else if (a <= 315) {
            theta = 270 - a;
            anchor = QPoint(0, h - 1 - i);
            vertical = false;
        } else {
            theta = 360 - a;
            anchor = QPoint(i, h - 1);
        }
        const double vx = vertical ? 0.0 : length;
        const double vy = vertical ? length : 0.0;
        const double c = std::cos(theta * kPi / 180.0);
        const double sn = std::sin(theta * kPi / 180.0);
        const double ux = vx * c + vy * sn;
        const double uy = vy * c - vx * sn;
        painter.drawLine(QPoint(static_cast<int>(anchor.x() + ux), static_cast<int>(anchor.y() + uy)),
                         QPoint(static_cast<int>(anchor.x() - ux), static_cast<int>(anchor.y() - uy)));
    }
}
