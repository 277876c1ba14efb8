/*
 * Implements PictureFit::place: each placement computes its destination rectangles and passes each
 * one to one helper, which keyed-copies or stretches the whole picture into it.
 */
#include "PictureFit.h"

#include "Surface.h"

namespace PictureFit {

void place(Surface& target, const Surface& picture, int fit, const QSize& client, const COLORREF* key)
{
    if (picture.isNull())
        return;
    const int W = client.width();
    const int H = client.height();
    const int w = picture.width();
    const int h = picture.height();
    const QRect whole(0, 0, w, h);
    const auto put = [&](const QRect& to) {
        if (key)
            target.keyedCopyFrom(to, picture, whole, *key);
        else
            target.stretchFrom(to, picture, whole);
    };
    switch (fit) {
    case Centre:
        put(QRect((W - w) / 2, (H - h) / 2, w, h));
        break;
    case Zoom:
        // An empty client area would divide by zero in the ratios below.
        if (W <= 0 || H <= 0)
            break;
        // A picture relatively wider than the area fills the width: 200 x 100 into 100 x 100
        // compares 2 with 1, giving height 50 placed at y 25.
        if (double(w) / W > double(h) / H) {
            const int fitted = int(double(h) * W / w);
            put(QRect(0, (H - fitted) / 2, W, fitted));
        } else {
            const int fitted = int(double(w) * H / h);
            put(QRect((W - fitted) / 2, 0, fitted, H));
        }
        break;
    case Stretch:
        put(QRect(0, 0, W, H));
        break;
    case Tile:
        for (int y = 0; y <= H; y += h)
            for (int x = 0; x <= W; x += w)
                put(QRect(x, y, w, h));
        break;
    default:
        break;
    }
}

} // namespace PictureFit
