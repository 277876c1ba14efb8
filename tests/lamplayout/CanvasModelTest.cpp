/*
 * Tests myScene, the lamp-layout canvas. Ports are numbered per control, with labels and colours
 * from CanvasGeometry, and each port keeps its lamps, its links, a PortText label and one lamp
 * layer and one link layer that paint them. The tests add lamps and check positions, numbering,
 * duplicate marking and the updateDots signal. They then render parts of the scene into images at
 * chosen scales and read single pixels to see what the layers paint. The last tests cover
 * CanvasGeometry's point helpers and the floating group.
 */
#include "CanvasGeometry.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "Link.h"
#include "PortLayer.h"
#include "PortText.h"
#include "myScene.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// An empty fixture that only groups the scene tests under one name.
class CanvasModelTest : public ::testing::Test
{
};

// Renders `rect` of the scene at `scale` view pixels per scene unit.
QImage render(myScene& scene, const QRectF& rect, double scale)
{
    // The image is width*scale by height*scale pixels, truncated, so a 10-unit area at 0.9 gives 9
    // by 9. It starts transparent, so any opaque pixel, black included, was painted by the scene.
    QImage image(static_cast<int>(rect.width() * scale), static_cast<int>(rect.height() * scale),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), rect);
    return image;
}

QColor pixelAt(const QImage& image, const QRectF& sceneRect, double scale, QPointF scenePoint)
{
    // Maps a scene point into the image: the corner (28.5, 20.5) of an area at (20, 20) rendered
    // at 0.9 lands at (7.65, 0.45), which is read as pixel (7, 0).
    const QPointF px = (scenePoint - sceneRect.topLeft()) * scale;
    return image.pixelColor(static_cast<int>(px.x()), static_cast<int>(px.y()));
}

} // namespace

TEST_F(CanvasModelTest, PortNumberingLabelsAndColours)
{
    struct Case { int p; int perControl; const char* label; QColor colour; };
    // The expected labels follow control p / perControl + 1 and port p % perControl + 1: 20 with
    // 12 per control gives C2P9, and 9 with 8 gives C2P2. C1P20 wraps onto the colour that port 3
    // (C1P4) shows in the next test.
    const Case cases[] = {
        {0, 8, "C1P1", QColor(255, 202, 225)},
        {9, 8, "C2P2", QColor(117, 242, 103)},   // control 2 port 2
        {10, 8, "C2P3", QColor(115, 115, 222)},
        {15, 16, "C1P16", QColor(193, 0, 224)},
        {20, 12, "C2P9", QColor(236, 194, 242)},
        {19, 20, "C1P20", QColor(255, 127, 115)}, // beyond the 16 colours the table wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasGeometry::portLabelText(c.p, c.perControl), QString::fromLatin1(c.label)) << c.p;
        EXPECT_EQ(CanvasGeometry::portColorFor(c.p, c.perControl), c.colour) << c.p;
    }
    // Control 2, port 2, with 8 ports per control gives global index (2 - 1) * 8 + (2 - 1) = 9,
    // the reverse of the labelling.
    EXPECT_EQ(CanvasGeometry::globalPortIndex(2, 2, 8), 9);
}

TEST_F(CanvasModelTest, FirstLampShowsLabelAndStubLinkThenLinksChain)
{
    myScene scene;
    // Two controls of 8 ports make 16 ports. Every port has a label, but each stays hidden at
    // (-1000, -1000) until its port has a lamp.
    scene.newLayout(2, 8);
    ASSERT_EQ(scene.portCount(), 16);
    EXPECT_FALSE(scene.portTexts.at(3)->isVisible());
    EXPECT_EQ(scene.portTexts.at(3)->pos(), QPointF(-1000, -1000));
    EXPECT_FALSE(scene.hasLamps());

    QList<QPair<int, int>> dots;
    // updateDots reports the port and its new lamp count after each lamp is added.
    QObject::connect(&scene, &myScene::updateDots, [&](int p, int n) { dots.append({p, n}); });
    scene.addLamp(3, QPointF(100.7, 50.2)); // truncated to the cell corner (100, 50)
    scene.addLamp(3, QPointF(110, 50));
    scene.addLamp(3, QPointF(110, 60));

    EXPECT_EQ(scene.nCurPort, 3);
    EXPECT_TRUE(scene.hasLamps());
    const QList<Lamp*>& lamps = scene.lampLists.at(3);
    ASSERT_EQ(lamps.size(), 3);
    EXPECT_EQ(lamps.at(0)->pos(), QPointF(100, 50));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lamps.at(i)->number(), i + 1);
        // All lamps of port 3 take its colour, the same value C1P20 wraps to above.
        EXPECT_EQ(lamps.at(i)->colour(), QColor(255, 127, 115));
        EXPECT_TRUE(lamps.at(i)->showNumber());
    }
    EXPECT_TRUE(scene.portTexts.at(3)->isVisible());
    // The label sits 10 units up and to the left of the first lamp's corner (100, 50).
    EXPECT_EQ(scene.portTexts.at(3)->pos(), QPointF(90, 40));
    EXPECT_EQ(scene.portTexts.at(3)->text(), QStringLiteral("C1P4"));

    const QList<Link*>& links = scene.linkLists.at(3);
    ASSERT_EQ(links.size(), 3);
    // The first link is a stub from 5 units up and left of the first lamp to that lamp's centre
    // (105, 55). Each later link joins the centres of consecutive lamps, a centre being the lamp's
    // corner plus (5, 5).
    EXPECT_EQ(links.at(0)->line(), QLineF(95, 45, 105, 55));
    EXPECT_EQ(links.at(1)->line(), QLineF(105, 55, 115, 55));
    EXPECT_EQ(links.at(2)->line(), QLineF(115, 55, 115, 65));
    EXPECT_EQ(links.at(2)->zValue(), 2);

    EXPECT_EQ(dots, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));
}

TEST_F(CanvasModelTest, LampOnOccupiedCellIsMarkedDuplicateAndStatusReset)
{
    myScene scene;
    scene.newLayout(1, 8);
    // Cells are checked across ports, so a port 1 lamp on a cell port 0 already uses is marked
    // Duplicate.
    scene.addLamp(0, QPointF(20, 20));
    scene.addLamp(1, QPointF(20, 20)); // another port, same cell
    Lamp* first = scene.lampLists.at(0).at(0);
    Lamp* second = scene.lampLists.at(1).at(0);
    EXPECT_EQ(first->status(), Lamp::Normal);
    EXPECT_EQ(second->status(), Lamp::Duplicate);

    // setAllStatus switches non-duplicate lamps between CurrentPort and Normal and leaves
    // Duplicate lamps as they are.
    scene.setAllStatus(true);
    EXPECT_EQ(first->status(), Lamp::CurrentPort);
    EXPECT_EQ(second->status(), Lamp::Duplicate);
    scene.setAllStatus(false);
    EXPECT_EQ(first->status(), Lamp::Normal);
    EXPECT_EQ(second->status(), Lamp::Duplicate);
}

TEST_F(CanvasModelTest, InvalidPortChangesOnlyTheCurrentPort)
{
    myScene scene;
    scene.newLayout(1, 4);
    int dots = 0;
    QObject::connect(&scene, &myScene::updateDots, [&](int, int) { ++dots; });
    // One control of 4 ports has valid ports 0 to 3, so 4 and -1 add nothing and emit no
    // updateDots, while nCurPort still takes the last value given.
    scene.addLamp(4, QPointF(0, 0));
    scene.addLamp(-1, QPointF(0, 0));
    EXPECT_EQ(scene.nCurPort, -1);
    EXPECT_FALSE(scene.hasLamps());
    EXPECT_EQ(dots, 0);
}

TEST_F(CanvasModelTest, NewLayoutReplacesPortsAndAddControlsAppends)
{
    myScene scene;
    scene.newLayout(1, 8);
    scene.addLamp(0, QPointF(0, 0));
    const int itemsWithOnePort = scene.items().size();
    scene.newLayout(1, 4);
    EXPECT_EQ(scene.nPortsPerControl, 4);
    EXPECT_EQ(scene.portCount(), 4);
    // Going from 8 ports to 4 drops all lamps, including the one on port 0, which still exists.
    EXPECT_FALSE(scene.hasLamps());
    // The lamp, its link and the four surplus labels left the scene, and the two layers that
    // painted the lamps and the links of each of those four ports.
    EXPECT_EQ(scene.items().size(), itemsWithOnePort - 2 - 4 - 2 * 4);
    EXPECT_EQ(scene.lampLayers.size(), 4);
    EXPECT_EQ(scene.linkLayers.size(), 4);

    // addControls appends one control of 4 ports after the existing 4, so port 5 is labelled C2P2.
    scene.addControls(1, 4);
    EXPECT_EQ(scene.portCount(), 8);
    EXPECT_EQ(scene.linkLists.size(), 8);
    EXPECT_EQ(scene.portTexts.at(5)->text(), QStringLiteral("C2P2"));
    EXPECT_EQ(scene.portTexts.at(5)->colour(), QColor(117, 242, 103));
}

TEST_F(CanvasModelTest, LampPaintingFollowsViewScale)
{
    myScene scene;
    scene.newLayout(1, 8);
    scene.setCanvas(-50, -50, 10, 10);
    scene.addLamp(0, QPointF(20, 20)); // away from the cursor ellipse at the origin
    Lamp* lamp = scene.lampLists.at(0).at(0);
    lamp->setSelected(true);
    // A 10 by 10 region that exactly covers the lamp placed at (20, 20).
    const QRectF area(20, 20, 10, 10);
    const QColor portColour(255, 202, 225);
    // Probes off the stub link, which runs from the lamp's corner to its centre.
    const QPointF corner(28.5, 20.5);
    const QPointF inside(25, 27);

    // At 0.9 a selected lamp is still a square in the port's colour, up to its corners.
    QImage small = render(scene, area, 0.9);
    EXPECT_EQ(pixelAt(small, area, 0.9, corner), portColour);

    // At 1.2 it is a circle: a selected lamp is yellow inside, its corner shows the background.
    QImage medium = render(scene, area, 1.2);
    EXPECT_EQ(pixelAt(medium, area, 1.2, inside), QColor(255, 255, 0));
    EXPECT_EQ(pixelAt(medium, area, 1.2, corner), QColor(0, 0, 0));

    lamp->setSelected(false);
    lamp->setStatus(Lamp::Duplicate);
    medium = render(scene, area, 1.2);
    // An unselected Duplicate lamp is dark red inside at this scale.
    EXPECT_EQ(pixelAt(medium, area, 1.2, inside), QColor(180, 0, 0));

    // Below 0.8 nothing is drawn.
    QImage tiny = render(scene, area, 0.5);
    EXPECT_EQ(pixelAt(tiny, area, 0.5, corner), QColor(0, 0, 0));
}

TEST_F(CanvasModelTest, NumbersAppearFromScaleOneAndAHalf)
{
    myScene scene;
    scene.newLayout(1, 8);
    scene.addLamp(0, QPointF(20, 20));
    Lamp* lamp = scene.lampLists.at(0).at(0);
    const QRectF area(20, 20, 10, 10);
    // Pixels that change when the number is switched off.
    auto numberPixels = [&](double scale) {
        lamp->setShowNumber(true);
        const QImage with = render(scene, area, scale);
        lamp->setShowNumber(false);
        const QImage without = render(scene, area, scale);
        int count = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                count += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(numberPixels(1.4), 0);
    EXPECT_GT(numberPixels(4.0), 0);
}

TEST_F(CanvasModelTest, BackgroundDotsFromScaleOnePointTwo)
{
    myScene scene;
    scene.setCanvas(0, 0, 4, 4);
    const QRectF area(0, 0, 40, 40);
    const QPointF cellCentre(15.05, 25.05);
    // The dots follow the scene's zoom scale, not the render scale, which stays 1.0 in both
    // renders.
    scene.setZoomScale(1.0);
    QImage plain = render(scene, area, 1.0);
    EXPECT_EQ(pixelAt(plain, area, 1.0, cellCentre), QColor(0, 0, 0));
    scene.setZoomScale(1.2);
    QImage dotted = render(scene, area, 1.0);
    EXPECT_EQ(pixelAt(dotted, area, 1.0, cellCentre), QColor(0, 0, 255));
    // (12.5, 25.5) lies between dots and stays background black.
    EXPECT_EQ(pixelAt(dotted, area, 1.0, QPointF(12.5, 25.5)), QColor(0, 0, 0));
}

TEST(LampGroupPoints, RectNormaliseRotateMirror)
{
    // With no points the rectangle is a 10 by 10 square centred on the origin. Otherwise it spans
    // the points plus 10 units, so points up to (20, 20) give 30 by 30.
    EXPECT_EQ(CanvasGeometry::groupRect({}), QRectF(-5, -5, 10, 10));

    // Normalising subtracts the smallest x and y, here (30, 20).
    const QVector<QPointF> normalised = CanvasGeometry::normalisePoints({QPointF(30, 20), QPointF(50, 40)});
    EXPECT_EQ(normalised, (QVector<QPointF>{QPointF(0, 0), QPointF(20, 20)}));
    EXPECT_EQ(CanvasGeometry::groupRect(normalised), QRectF(0, 0, 30, 30));

    // A horizontal run of three turned by 90 stands vertical, first point on top (clockwise, y down).
    const QVector<QPointF> row = {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)};
    EXPECT_EQ(CanvasGeometry::rotatePoints(row, 90), (QVector<QPointF>{QPointF(0, 0), QPointF(0, 10), QPointF(0, 20)}));
    // An L: (0,0) (10,0) (10,10) turned clockwise.
    const QVector<QPointF> ell = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
    // A clockwise turn maps (x, y) to (-y, x) and then normalises: (10, 10) goes to (-10, 10), and
    // shifting by 10 gives (0, 10).
    EXPECT_EQ(CanvasGeometry::rotatePoints(ell, 90), (QVector<QPointF>{QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}));
    // Four turns give the shape back.
    QVector<QPointF> turned = ell;
    for (int i = 0; i < 4; ++i)
        turned = CanvasGeometry::rotatePoints(turned, 90);
    EXPECT_EQ(turned, ell);

    // true flips top to bottom, mapping (x, y) to (x, 10 - y) for this 10-high shape, and false
    // flips left to right.
    EXPECT_EQ(CanvasGeometry::mirrorPoints(ell, true), (QVector<QPointF>{QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)}));
    EXPECT_EQ(CanvasGeometry::mirrorPoints(ell, false), (QVector<QPointF>{QPointF(10, 0), QPointF(0, 0), QPointF(0, 10)}));
}

TEST_F(CanvasModelTest, FloatGroupKeepsSourcesOnlyWhenGiven)
{
    myScene scene;
    ASSERT_NE(scene.floatGroup, nullptr);
    EXPECT_FALSE(scene.floatGroup->isVisible());
    EXPECT_EQ(scene.floatGroup->boundingRect(), QRectF(0, 0, 20, 20));
    // Points given with sources are normalised as normalisePoints does, and the sources, one per
    // point, are kept.
    scene.floatGroup->setGroupPointsWithSources({QPointF(30, 20), QPointF(50, 40)}, {{1, 0}, {1, 1}});
    EXPECT_EQ(scene.floatGroup->points(), (QVector<QPointF>{QPointF(0, 0), QPointF(20, 20)}));
    EXPECT_EQ(scene.floatGroup->sources().size(), 2);
    // Setting points without sources drops the sources stored before.
    scene.floatGroup->setGroupPointsNormalised({QPointF(30, 20)});
    EXPECT_TRUE(scene.floatGroup->sources().isEmpty());
}

// Each port's lamps and links are painted by its layers from what the items last said.
TEST_F(CanvasModelTest, LayersPaintWhatTheirItemsSay)
{
    myScene scene;
    scene.newLayout(1, 8);
    scene.setCanvas(-50, -50, 20, 20);
    scene.addLamp(0, QPointF(20, 20));
    scene.addLamp(0, QPointF(60, 20));
    const QRectF area(0, 0, 100, 50);
    const double scale = 2.0;
    Lamp* second = scene.lampLists.at(0).at(1);
    // links[1] joins the lamp centres (25, 25) and (65, 25); links[0] is the stub to the first
    // lamp.
    Link* link = scene.linkLists.at(0).at(1); // from (25, 25) to (65, 25)
    const QColor portColour(255, 202, 225);

    QImage image = render(scene, area, scale);
    // (65, 28) is inside the second lamp, below its centre and off the link along y = 25.
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), portColour);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(45, 25.2)), QColor(255, 0, 0)); // the link

    // Only the items change here, yet the layers repaint from them: the lamp's pixels turn black
    // and the link turns yellow.
    second->hide();
    link->setSelected(true);
    image = render(scene, area, scale);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), QColor(0, 0, 0));
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(45, 25.2)), QColor(255, 255, 0));

    second->show();
    // Moving the lamp down and bending the link to its new centre (65, 45) must grow the layer's
    // bounds, or the lamp would not be painted at (65, 48).
    second->setPos(60, 40); // outside the layer's bounds so far: they grow
    link->setLinkLine(QLineF(25, 25, 65, 45));
    image = render(scene, area, scale);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 48)), portColour); // below its number
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), QColor(0, 0, 0));
    EXPECT_TRUE(scene.lampLayers.at(0)->boundingRect().contains(QRectF(60, 40, 10, 10)));
    // Picking still finds the lamp where it now stands.
    EXPECT_TRUE(scene.items(QPointF(65, 45)).contains(second));
}
