/*
 * Draws the output window's scene into a QImage in a fixed order of priority. paintScene clears
 * the image to the background colour. Once there is a program, an active channel test draws
 * everything. Otherwise, with nothing selected, the background picture is tiled under the screen
 * text. Otherwise either the pages, only while not playing, or the background picture placed by
 * its mode is drawn. paintTracker is a separate pass over the same image, meant to follow
 * paintScene.
 */
#include "OutputPainter.h"

#include "Colour.h"
#include "ProgramData.h"
#include "QtColour.h"
#include "ResizeRect.h"
#include "TestState.h"

#include <QPainter>

namespace {

// White text whose reference point lies 15 pixels left of and 5 above the centre.
void centredText(QPainter& painter, int cx, int cy, const QString& text)
{
    painter.setPen(Qt::white);
    // drawText takes the baseline, so adding the ascent puts the top of the text 5 pixels above
    // the centre.
    painter.drawText(QPoint(cx - 15, cy - 5 + painter.fontMetrics().ascent()), text);
}

} // namespace

RECT OutputPainter::pictureRect(int mode, int W, int H, int w, int h)
{
    // An empty picture keeps its own size, which may be negative, at the origin, whatever the
    // mode.
    if (w <= 0 || h <= 0)
        return RECT{0, 0, w, h};
    switch (mode) {
    case 0: {
        // Halves are taken separately, rounding toward zero. For example, client width 800 and
        // picture width 300 give x = 400 - 150 = 250.
        const int x = W / 2 - w / 2;
        const int y = H / 2 - h / 2;
        return RECT{x, y, x + w, y + h};
    }
    case 1: {
        // A client with no area gets an empty rectangle, which also avoids dividing by zero below.
        if (W <= 0 || H <= 0)
            return RECT{};
        const double a = double(w) / W;
        const double b = double(h) / H;
        // The larger ratio is the axis that limits the picture. For example, a 200x400 picture in
        // an 800x400 client gives a = 0.25 and b = 1, so the width is 200 and x = 300, giving
        // {300,0,500,400}.
        if (a <= b) {
            const int width = int(w / b);
            const int x = int((W - w / b) / 2);
            return RECT{x, 0, x + width, H};
        }
        // The width limits here. For example, a 400x100 picture in an 800x600 client gives a =
        // 0.5, so the height is 200 and y = 200, giving {0,200,800,400}.
        const int height = int(h / a);
        const int y = int((H - h / a) / 2);
        return RECT{0, y, W, y + height};
    }
    case 2:
        return RECT{0, 0, W, H};
    // Tile (3) and unknown modes fall back to the picture's own rectangle at the origin.
    default:
        return RECT{0, 0, w, h};
    }
}

void OutputPainter::tile(QImage& target, const QImage& picture)
{
    if (picture.isNull())
        return;
    QPainter painter(&target);
    // Copies start at the top-left corner; the last row and column are cut off by the image's
    // edges. A non-null picture has a positive size, so both loops advance.
    for (int y = 0; y < target.height(); y += picture.height())
        for (int x = 0; x < target.width(); x += picture.width())
            painter.drawImage(x, y, picture);
}

void OutputPainter::paintPages(QImage& target, const OutputScene& scene)
{
    QPainter painter(&target);
    const CProgramData& program = *scene.program;
    for (int p = 0; p < program.GetPageCount(); ++p) {
        PAGEINFO page;
        program.GetPage(page, p);
        const RECT& r = page.rcPage;
        // Each page is filled with its own background colour, and its name is drawn near its
        // centre in white.
        painter.fillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, toQColor(page.crBack));
        centredText(painter, (r.left + r.right) / 2, (r.top + r.bottom) / 2, page.strName);
    }
}

void OutputPainter::paintScene(QImage& target, const OutputScene& scene)
{
    // Every branch below starts from this cleared image, including the early returns.
    target.fill(toQColor(scene.back));
    if (!scene.program)
        return;
    // A running channel test replaces the whole normal scene.
    if (paintTest(target, scene))
        return;
    if (scene.noPanel) {
        tile(target, scene.backImage);
        QPainter painter(&target);
        centredText(painter, target.width() / 2, target.height() / 2, scene.screenText);
        return;
    }
    // With the picture flag off, the pages are drawn only when not playing and when page drawing
    // is on; otherwise the plain background colour stays.
    if (!scene.pictureFlag) {
        if (!scene.playing && scene.drawPages)
            paintPages(target, scene);
        return;
    }
    const QImage& picture = scene.backImage;
    if (scene.pictureMode == 3) {
        tile(target, picture);
        return;
    }
    const RECT r =
        pictureRect(scene.pictureMode, target.width(), target.height(), picture.width(), picture.height());
    QPainter painter(&target);
    // Drawing into a target rectangle scales the picture to it, which gives the zoom and stretch
    // modes; in centre mode the sizes match.
    painter.drawImage(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), picture);
}

void OutputPainter::paintTracker(QImage& target, const OutputScene& scene)
{
    // Nothing is drawn while playing or without a tracker; an empty or inverted rectangle is also
    // skipped.
    if (scene.playing || !scene.tracker)
        return;
    const RECT& r = scene.tracker->m_rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    QPainter painter(&target);
    scene.tracker->Draw(painter);
}

namespace {

// The colour of lamp `lamp` of channel `channel` on the selected zone's page: one display mode
// shows, in the order show dots, single points, automatic test, lamp count.
COLORREF testColour(const TESTSTATE& test, int channel, int lamp)
{
    // COLORREF keeps red in its low byte, so this value is pure red.
    constexpr COLORREF red = 0x0000FF;
    constexpr COLORREF green = 0x00FF00;
    const bool selected = channel == test.m_nTestChannel;
    const bool earlier = channel < test.m_nTestChannel;
    if (test.m_bShowDots)
        return selected || (test.m_bDotsCumulative && earlier) ? red : 0;
    if (test.m_bDotTest) {
        if (!selected)
            return 0;
        for (int k = 0; k < 3; ++k) // the first matching point wins
            if (lamp == test.m_nTestPoint[k])
                return test.m_clrTestPoint[k];
        return 0;
    }
    if (test.m_bAutoTest) {
        // The selected channel lights lamps 0 up to and including the current point; with all
        // channels on, every lamp of each earlier channel is lit too.
        const bool lit = (selected && lamp <= test.m_nCurPoint) || (test.m_bAllChannels && earlier);
        return lit ? test.m_clrAutoTest : 0;
    }
    if (!selected)
        return 0;
    // Lamp count test: groups of m_nLightCount lamps alternate red and green. For example, a count
    // of 10 makes lamps 0–9 red, 10–19 green and 20–29 red. paintTest has already returned for
    // counts of 0 or less, so the divisor is positive.
    return (lamp / test.m_nLightCount) % 2 == 0 ? red : green;
}

} // namespace

bool OutputPainter::paintTest(QImage& target, const OutputScene& scene)
{
    const TESTSTATE* test = scene.test;
    // Returning false tells paintScene to draw the normal scene.
    if (!test || !(test->m_bShowDots || test->m_bDotTest || test->m_bAutoTest || test->m_bLightCountTest))
        return false;
    // Groups of zero lamps cannot be counted: nothing is drawn.
    if (!test->m_bShowDots && !test->m_bDotTest && !test->m_bAutoTest && test->m_nLightCount <= 0)
        return true;
    if (scene.drawPages)
        paintPages(target, scene);
    const CProgramData& program = *scene.program;
    const int zones = int(test->m_vecZones.size());
    // Pages and zones are paired by index; any page or zone without a partner is skipped.
    for (int p = 0; p < program.GetPageCount() && p < zones; ++p) {
        PAGEINFO page;
        program.GetPage(page, p);
        const ZONEINFO& zone = test->m_vecZones[std::size_t(p)];
        const bool selectedZone = p == test->m_nTestZone;
        for (int c = 0; c < int(zone.vecChannels.size()); ++c) {
            const std::vector<POINT>& points = zone.vecChannels[std::size_t(c)].vecPoints;
            for (int i = 0; i < int(points.size()); ++i) {
                // Lamps in zones other than the selected one are drawn black.
                const COLORREF colour = selectedZone ? testColour(*test, c, i) : 0;
                // Points are relative to their page's top-left corner.
                const int x = page.rcPage.left + points[std::size_t(i)].x;
                const int y = page.rcPage.top + points[std::size_t(i)].y;
                // Points outside the image are skipped, since setPixel needs coordinates inside
                // it.
                if (target.rect().contains(x, y))
                    target.setPixel(x, y, toQColor(colour).rgb());
            }
        }
    }
    return true;
}
