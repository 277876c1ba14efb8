/*
 * Bitmap helpers built on Surface and the DrawingObjects handle table. They copy a bitmap handle's
 * pixels into a new handle and (re)create a CUnityBmp's surface. They also grab a block of the
 * screen and write it, turned by a quarter, into another CUnityBmp, and draw a grid of lines. The
 * CUnityBmp functions reach its private adopt, which swaps the surface and its handle together.
 * Several of the named functions have empty bodies.
 */
#include "UnaidedObject.h"

#include "CapDesktopFrame.h"
#include "UnityBmp.h"

#include <algorithm>
#include <cstdlib>

HBITMAP CopyBitmap(HBITMAP source)
{
    const std::shared_ptr<Surface> original = DrawingObjects::bitmap(source);
    if (!original || original->isNull())
        return kNoHandle;
    // QImage::copy detaches, so the copy keeps its pixels while the owner draws on.
    return DrawingObjects::adoptBitmap(std::make_shared<Surface>(original->image().copy()));
}

CUnaidedObject::~CUnaidedObject() = default;

BOOL CUnaidedObject::CreateUniteBmp(CUnityBmp& bitmap)
{
    // The old picture is released first, so a call with an invalid size leaves the record with no
    // picture rather than the previous one.
    bitmap.adopt(nullptr);
    if (bitmap.m_nWidth < 1 || bitmap.m_nHeight < 1)
        return 0;
    auto surface = std::make_shared<Surface>(bitmap.m_nWidth, bitmap.m_nHeight);
    if (surface->isNull())
        return 0; // more memory than a picture may take
    bitmap.adopt(std::move(surface));
    return bitmap.bitmap() != kNoHandle ? 1 : 0;
}

void CUnaidedObject::DisplayBmp(CUnityBmp& source, CUnityBmp& target, QPoint point)
{
    const Surface* from = source.surface();
    Surface* to = target.surface();
    if (!from || !to)
        return;
    CapDesktopFrame screen;
    screen.Init();
    // The capture fills source in place before its pixels are read below.
    screen.CaptureRegion(source, point.x(), point.y());
    const int w = from->width();
    const int h = from->height();
    // Only what lands inside the target is written: a target of the wrong size loses the
    // rest instead of being overrun.
    const int targetHeight = to->height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            to->setPixel(y, targetHeight - 1 - x, from->pixel(x, y));
}

void CUnaidedObject::DrawCanvas(Surface& surface, int spacing, COLORREF colour, int offset,
                                std::uint8_t flags)
{
    const QRect box = surface.clip() ? surface.clip()->bounds().intersected(surface.rect()) : surface.rect();
    if (box.isEmpty())
        return;
    if (spacing < 1)
        spacing = 16;
    const int l = box.left();
    const int t = box.top();
    const int r = box.right() + 1;
    const int b = box.bottom() + 1;
    const std::uint32_t pixel = pixelFromColourRef(colour);
    // From (x0, y0) towards (x1, y1) at 45 degrees, without the end point.
    const auto diagonal = [&](int x0, int y0, int x1, int y1) {
        const int length = std::abs(x1 - x0);
        const int dx = x1 > x0 ? 1 : -1;
        const int dy = y1 > y0 ? 1 : -1;
        for (int s = 0; s < length; ++s)
            surface.setPixel(x0 + s * dx, y0 + s * dy, pixel);
    };
    // Computed in 64 bits. With spacing 16 and offset 20, d runs 4, 20, 36, ... while i stays
    // below width + height. A negative offset starts d below zero, as -5 % 16 is -5 in C++.
    const long long limit = (long long)box.width() + box.height();
    for (long long i = 0; i < limit; i += spacing) {
        const int d = offset % spacing + int(i);
        if (flags & 1)
            surface.fillRect(QRect(l, d, r - l, 1), colour);
        if (flags & 2)
            surface.fillRect(QRect(d, t, 1, b - t), colour);
        if (flags & 4)
            diagonal(l + d, t, l, t + d);
        if (flags & 8)
            diagonal(l + d, b, l, b - d);
    }
}

int CUnaidedObject::GetSumCount(int n)
{
    // The product is taken in 64 bits, so every n up to 65535 is exact: 65535 x 65536 / 2 =
    // 2147450880 still fits an int.
    return int((long long)n * (n + 1) / 2);
}

void CUnaidedObject::CreateVWFRgn(Region&, std::uint32_t, RECT, int, double) {}

void CUnaidedObject::GetAnglePts(QPoint*, const RECT*, int, double) {}

void CUnaidedObject::GetPolgonPts(QPoint*, const RECT*, int) {}

void CUnaidedObject::GetRectPts(QPoint*, const RECT*, double) {}
