#include "CanvasGeometry.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "Link.h"
#include "PortLayer.h"
#include "PortText.h"
#include "myScene.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class CanvasViewTest : public ::testing::Test
{
};

// Renders `rect` of the scene at `scale` view pixels per scene unit.
QImage render(myScene& scene, const QRectF& rect, double scale)
{
    QImage image(static_cast<int>(rect.width() * scale), static_cast<int>(rect.height() * scale),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), rect);
    return image;
}

QColor pixelAt(const QImage& image, const QRectF& sceneRect, double scale, QPointF scenePoint)
{
    const QPointF px = (scenePoint - sceneRect.topLeft()) * scale;
    return image.pixelColor(static_cast<int>(px.x()), static_cast<int>(px.y()));
}

} // namespace

// The scene makes an item for every lamp, link and label of the model and keeps it in step.
TEST_F(CanvasViewTest, ItemsFollowTheModel)
{
    myScene scene;
    LayoutModel& model = *scene.model();
    model.newLayout(2, 8);
    ASSERT_EQ(scene.layerCount(), 16);
    EXPECT_FALSE(scene.portText(3)->isVisible());
    EXPECT_EQ(scene.portText(3)->pos(), QPointF(-1000, -1000));

    QList<QPair<int, int>> dots;
    QObject::connect(&scene, &myScene::updateDots, [&](int p, int n) { dots.append({p, n}); });
    model.addLamp(3, QPointF(100.7, 50.2));
    model.addLamp(3, QPointF(110, 50));
    model.addLamp(3, QPointF(110, 60));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.lampItem(3, i)->pos(), model.port(3).lamps.at(i).pos);
        EXPECT_EQ(scene.lampItem(3, i)->number(), i + 1);
        EXPECT_EQ(scene.lampItem(3, i)->colour(), QColor(255, 127, 115));
        EXPECT_TRUE(scene.lampItem(3, i)->showNumber());
        EXPECT_EQ(scene.linkItem(3, i)->line(), model.port(3).links.at(i).line);
        EXPECT_EQ(scene.lampItem(3, i)->parentItem(), scene.lampLayer(3));
        EXPECT_EQ(scene.linkItem(3, i)->parentItem(), scene.linkLayer(3));
    }
    EXPECT_EQ(scene.linkItem(3, 2)->zValue(), 2);
    EXPECT_TRUE(scene.portText(3)->isVisible());
    EXPECT_EQ(scene.portText(3)->pos(), QPointF(90, 40));
    EXPECT_EQ(scene.portText(3)->text(), QStringLiteral("C1P4"));
    EXPECT_EQ(dots, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));

    // Selection goes both ways; a hidden lamp hides its link.
    scene.lampItem(3, 1)->setSelected(true);
    EXPECT_EQ(model.selectedDots(3), (std::vector<int>{1}));
    model.selectPortExclusive(0);
    EXPECT_FALSE(scene.lampItem(3, 1)->isSelected());
    EXPECT_FALSE(model.anySelected());
    model.selectPortItems(3);
    ASSERT_FALSE(model.collectSelected(true, true));
    EXPECT_FALSE(scene.lampItem(3, 2)->isVisible());
    EXPECT_FALSE(scene.linkItem(3, 2)->isVisible());
    model.restoreMovedLamps();
    EXPECT_TRUE(scene.lampItem(3, 2)->isVisible());
    EXPECT_TRUE(scene.linkItem(3, 2)->isVisible());

    model.setCurrentPort(3);
    model.removeLastLamps(2);
    EXPECT_EQ(scene.lampLayer(3)->childItems().size(), 1);
    EXPECT_EQ(scene.linkLayer(3)->childItems().size(), 1);
}

TEST_F(CanvasViewTest, NewLayoutReplacesItemsAndAddControlsAppends)
{
    myScene scene;
    LayoutModel& model = *scene.model();
    model.newLayout(1, 8);
    model.addLamp(0, QPointF(0, 0));
    const int itemsWithOnePort = scene.items().size();
    model.newLayout(1, 4);
    // The lamp, its link and the four surplus labels left the scene, and the two layers that
    // painted the lamps and the links of each of those four ports.
    EXPECT_EQ(scene.items().size(), itemsWithOnePort - 2 - 4 - 2 * 4);
    EXPECT_EQ(scene.layerCount(), 4);

    model.addControls(1, 4);
    EXPECT_EQ(scene.layerCount(), 8);
    EXPECT_EQ(scene.portText(5)->text(), QStringLiteral("C2P2"));
    EXPECT_EQ(scene.portText(5)->colour(), QColor(117, 242, 103));
}

TEST_F(CanvasViewTest, LampPaintingFollowsViewScale)
{
    myScene scene;
    scene.model()->newLayout(1, 8);
    scene.model()->setCanvas(-50, -50, 10, 10);
    scene.model()->addLamp(0, QPointF(20, 20)); // away from the cursor ellipse at the origin
    Lamp* lamp = scene.lampItem(0, 0);
    lamp->setSelected(true);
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
    EXPECT_EQ(pixelAt(medium, area, 1.2, inside), QColor(180, 0, 0));

    // Below 0.8 nothing is drawn.
    QImage tiny = render(scene, area, 0.5);
    EXPECT_EQ(pixelAt(tiny, area, 0.5, corner), QColor(0, 0, 0));
}

TEST_F(CanvasViewTest, NumbersAppearFromScaleOneAndAHalf)
{
    myScene scene;
    scene.model()->newLayout(1, 8);
    scene.model()->addLamp(0, QPointF(20, 20));
    Lamp* lamp = scene.lampItem(0, 0);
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

TEST_F(CanvasViewTest, BackgroundDotsFromScaleOnePointTwo)
{
    myScene scene;
    scene.model()->setCanvas(0, 0, 4, 4);
    const QRectF area(0, 0, 40, 40);
    const QPointF cellCentre(15.05, 25.05);
    scene.setZoomScale(1.0);
    QImage plain = render(scene, area, 1.0);
    EXPECT_EQ(pixelAt(plain, area, 1.0, cellCentre), QColor(0, 0, 0));
    scene.setZoomScale(1.2);
    QImage dotted = render(scene, area, 1.0);
    EXPECT_EQ(pixelAt(dotted, area, 1.0, cellCentre), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(dotted, area, 1.0, QPointF(12.5, 25.5)), QColor(0, 0, 0));
}

TEST_F(CanvasViewTest, TheGroupItemShowsTheModelsGroup)
{
    myScene scene;
    ASSERT_NE(scene.groupItem(), nullptr);
    EXPECT_FALSE(scene.groupItem()->isVisible());
    EXPECT_EQ(scene.groupItem()->boundingRect(), QRectF(0, 0, 20, 20));
    scene.model()->setGroupPointsWithSources({QPointF(30, 20), QPointF(50, 40)}, {{1, 0}, {1, 1}});
    EXPECT_EQ(scene.groupItem()->points(), (QVector<QPointF>{QPointF(0, 0), QPointF(20, 20)}));
    EXPECT_EQ(scene.groupItem()->boundingRect(), QRectF(0, 0, 30, 30));
}

// Each port's lamps and links are painted by its layers from what the items last said.
TEST_F(CanvasViewTest, LayersPaintWhatTheirItemsSay)
{
    myScene scene;
    scene.model()->newLayout(1, 8);
    scene.model()->setCanvas(-50, -50, 20, 20);
    scene.model()->addLamp(0, QPointF(20, 20));
    scene.model()->addLamp(0, QPointF(60, 20));
    const QRectF area(0, 0, 100, 50);
    const double scale = 2.0;
    Lamp* second = scene.lampItem(0, 1);
    Link* link = scene.linkItem(0, 1); // from (25, 25) to (65, 25)
    const QColor portColour(255, 202, 225);

    QImage image = render(scene, area, scale);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), portColour);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(45, 25.2)), QColor(255, 0, 0)); // the link

    second->hide();
    link->setSelected(true);
    image = render(scene, area, scale);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), QColor(0, 0, 0));
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(45, 25.2)), QColor(255, 255, 0));

    second->show();
    second->setPos(60, 40); // outside the layer's bounds so far: they grow
    link->setLinkLine(QLineF(25, 25, 65, 45));
    image = render(scene, area, scale);
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 48)), portColour); // below its number
    EXPECT_EQ(pixelAt(image, area, scale, QPointF(65, 28)), QColor(0, 0, 0));
    EXPECT_TRUE(scene.lampLayer(0)->boundingRect().contains(QRectF(60, 40, 10, 10)));
    // Picking still finds the lamp where it now stands.
    EXPECT_TRUE(scene.items(QPointF(65, 45)).contains(second));
}
