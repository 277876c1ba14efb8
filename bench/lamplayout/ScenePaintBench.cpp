// Painting the main view of a 100,000-lamp layout at a zoom that shows all of it (lamps are
// then small squares in their port's colour, the links between them lines), timed in one run
// against painting the same 100,000 squares and the same links with QPainter directly, in the
// thread's processor time (both only compute): "x_qpainter", bounded below. Also the whole
// scene operations of moving every lamp through the floating group and of deleting every
// tenth lamp, items included, for reference. The paint fails when its work did not happen:
// every paint must paint over marks spread over the whole view, and the last one must show
// every lamp in its port's colour.
#include "BenchTiming.h"
#include "CanvasGeometry.h"
#include "CellRules.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "PaintMarks.h"
#include "PelmarkPrompter.h"
#include "myGraphicsView.h"
#include "myScene.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <unordered_set>

namespace {

constexpr int kLamps = 100000;
constexpr int kPorts = 100;
constexpr int kColumns = 320;
// 3200 scene units on 2592 pixels, a lamp a square of about eight: the view draws no lamp below
// a level of detail of 0.8, and at a zoom of 0.8 itself it drew none.
constexpr double kZoom = 0.81;
constexpr int kViewSize = 2600;

QPointF lampAt(int i)
{
    return QPointF(10.0 * (i % kColumns) - 1600, 10.0 * (i / kColumns) - 1600);
}

// A layout of 100 ports of 1,000 lamps each, wired row by row.
void fill(myScene& scene)
{
    LayoutModel& model = *scene.model();
    model.newLayout(kPorts / 10, 10);
    scene.setSceneRect(-4000, -4000, 8000, 8000);
    model.setCanvas(-1600, -1600, kColumns, kLamps / kColumns + 1);
    for (int i = 0; i < kLamps; ++i)
        model.addLampWithStatus(i / (kLamps / kPorts), lampAt(i), 0);
    // Qt polishes new items from the event loop, as it does between the operator's commands.
    QCoreApplication::processEvents();
}

// Yes to the delete question.
class Agreeing final : public PelmarkPrompter
{
public:
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override
    {
        return QMessageBox::Yes;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void information(QWidget*, const QString&, const QString&, const QString&) override {}
    void toast(QWidget*, const QString&, const QString&, int) override {}
};

// Pixels of `image` in one of the ports' colours.
qint64 pixelsInPortColours(const QImage& image)
{
    std::unordered_set<QRgb> colours;
    for (const QColor& colour : CanvasGeometry::portColorTable())
        colours.insert(colour.rgb() & RGB_MASK);
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += colours.count(row[x] & RGB_MASK) ? 1 : 0;
    }
    return count;
}

// The links the scene draws between the lamps of each port, in scene units.
QVector<QLineF> linksOfPorts()
{
    QVector<QLineF> links;
    for (int port = 0; port < kPorts; ++port) {
        QVector<QPointF> lamps;
        for (int i = port * (kLamps / kPorts); i < (port + 1) * (kLamps / kPorts); ++i)
            lamps.append(lampAt(i));
        links += CellRules::chainLinks(lamps);
    }
    return links;
}

// Measured 1.26 - 1.46 pinned to two processors, alone and with a second copy beside it; the
// bound is the paint's goal.
constexpr BenchTiming::Goal kPaintGoal{"qpainter", 2.0};

void BM_PaintMainView(benchmark::State& state)
{
    myScene scene;
    fill(scene);
    myGraphicsView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setScene(&scene);
    view.resize(kViewSize, kViewSize);
    view.show(); // lays the viewport out at the view's size
    QCoreApplication::processEvents();
    view.setZoomFactor(kZoom);
    view.applyZoom();
    view.centerOn(0, 0);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image); // the scene builds its index once
    const QList<QColor>& colours = CanvasGeometry::portColorTable();
    const QVector<QLineF> links = linksOfPorts();
    QImage squares(image.size(), QImage::Format_ARGB32_Premultiplied);
    PaintMarks marks(image.rect());
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming();
    timing.prepare = [&] { marks.mark(image); };
    BenchTiming::timeAgainst(
        state, kPaintGoal,
        [&] {
            view.viewport()->render(&image);
            benchmark::DoNotOptimize(image.bits());
        },
        [&] {
            QPainter painter(&squares);
            painter.fillRect(squares.rect(), Qt::black);
            painter.translate(squares.width() / 2.0, squares.height() / 2.0);
            painter.scale(kZoom, kZoom);
            for (int i = 0; i < kLamps; ++i)
                painter.fillRect(QRectF(lampAt(i), QSizeF(10, 10)), colours.at((i / (kLamps / kPorts)) % 10));
            painter.setPen(QPen(Qt::red, 0));
            painter.drawLines(links);
            painter.end();
            benchmark::DoNotOptimize(squares.bits());
        },
        timing);
    marks.settle(image);
    state.counters["view_pixels"] = double(image.width()) * image.height();
    BenchTiming::checkCount(state, "paints over the whole view", marks.paintedOver(),
                            double(state.iterations()));
    // Each lamp is a square of several pixels at this zoom: at least one pixel a lamp.
    const qint64 lampPixels = pixelsInPortColours(image);
    state.counters["lamp_pixels"] = double(lampPixels);
    BenchTiming::checkWork(state, lampPixels >= kLamps,
                           "the paint did not show every lamp in its port's colour");
}

void BM_SceneMoveAll(benchmark::State& state)
{
    myScene scene;
    fill(scene);
    bool right = true;
    for (auto _ : state) {
        for (int p = 0; p < scene.model()->portCount(); ++p)
            scene.model()->selectPortItems(p);
        scene.collectSelectionForMove();
        scene.model()->setDrawMode(LayoutModel::MoveRotate);
        scene.sceneMousePress(QPointF(right ? 15 : -15, 5));
        right = !right;
    }
}

void BM_SceneDeleteTenth(benchmark::State& state)
{
    Agreeing yes;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<myScene>();
        scene->setPrompter(&yes);
        fill(*scene);
        int i = 0;
        for (int p = 0; p < scene->model()->portCount(); ++p)
            for (int k = 0; k < scene->model()->port(p).lamps.size(); ++k)
                scene->lampItem(p, k)->setSelected(i++ % 10 == 3);
        state.ResumeTiming();
        scene->deleteSelectedLamps();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PaintMainView)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneMoveAll)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneDeleteTenth)->Repetitions(3)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
