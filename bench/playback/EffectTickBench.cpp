// One tick of each text effect (advance, draw the step, present the frame) and of each
// effect-file mode on a 4K, a full-HD and a 256 x 64 window, timed in one run against the
// plainest tick of the same window: its picture drawn over the whole frame with QPainter and
// the frame presented as the tick presents it ("x_plain_tick"), both in the thread's own
// processor time, which the other work of a loaded machine hardly moves. A tick draws and
// presents as that does, so the two meet the caches alike on any machine, where a bare copy
// of a small window's bytes ran from the caches at a speed of its own. The item's first tick
// is timed apart from the steady ones, in a window that played an item before, as windows
// play item after item (counter "x_steady_tick", the median of five first ticks as a ratio
// to the median steady tick in thread time).
// Bounds: every steady tick within 2.5 plain ticks on the full-HD and 4K windows and within 5
// on the small one (where the tick's fixed costs weigh more), and the first tick on the 4K
// window within 3 steady ticks; a tick beyond its bound is reported as an error, and the
// run exits with 1. So is a tick that presented no frame, or one that presented its frame
// without drawing its step: it timed nothing. Each timed tick is checked on marks set, before
// it, at pixels its step draws (StepMarks), which the frame it presents must not show.
// The colour wheel's map of sectors (mode 5005), made anew for every new wheel at its first
// tick, is timed on its own on the 4K window against one copy ("wheelMap", "x_copy", bound 3);
// it fails when the maps were not made: the last map of each direction must set every pixel of
// a canvas, and the two must differ.
// The first item of a new 4K window, as a play worker starts it on the output window, is
// timed from the window's creation to its first tick presented ("firstItem"), in the thread's
// processor time as copies of a 4K surface timed alternately: the median and every start
// but the slowest of each case (bound: 30 copies each, 100 ms where the bound was set). It
// fails when a start did not present its first frame: after each, the host must show a frame
// of the new window ("items_shown").
#include "BenchPixels.h"
#include "BenchTiming.h"
#include "ControlObject.h"
#include "CoordinatePicture.h"
#include "DrawingObjects.h"
#include "EffectDriver.h"
#include "EffectFileFixture.h"
#include "RotateWheelMap.h"
#include "TextCodec.h"
#include "TextEffectTable.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr int kEffectFileId = 4200;
// Every run has this many iterations: one run per row, so the bound is checked on a run of
// a known length, never on the short runs that would otherwise size the iteration count.
constexpr int kIterations = 200;

// The most an item's first tick may cost on a 4K window, in steady ticks of the same item:
// what the first tick makes once (pictures, caches) is paid for where a frame is due.
// Measured 0.61 - 1.88.
constexpr BenchTiming::Goal kFirstTickGoal{"steady_tick", 3.0};
constexpr int kFirstTickBoundArea = 3840 * 2160;
// How often the item's first tick is timed (the figure is the median).
constexpr int kFirstTicks = 5;

// The most a steady tick may cost, in plain ticks of the window's size. Measured pinned to two
// processors, alone and with a second copy beside it: 0.34 - 1.55 on the full-HD and 4K
// windows, 0.37 - 3.17 on the small one (2.27 but for one run of two effects); the bounds
// leave room above the highest and fail a three times dearer tick of the effects that draw
// most (from 0.84 and 1.67 on).
BenchTiming::Goal tickGoal(int width, int height)
{
    return {"plain_tick", width * height >= 1920 * 1080 ? 2.5 : 5.0};
}

// A chessboard's step adds to the cells its frame holds, and draws only what it adds.
bool growsOnItsFrame(int id)
{
    return id == 4045 || id == 4046;
}

// How a tick's step is checked on marks (StepMarks): every mark drawn over; some of them, for a
// mosaic's step, which draws cells picked at random (some two thirds of them at every tick);
// none, for a clock or a date (4100 - 4104), which draws at a new second only and presents
// its frame as it is at the ticks within the second, and for an effect file's modes, whose
// ticks draw only the rows their canvas changed in since the frame they drew last (marks
// elsewhere stay).
enum class StepCheck
{
    Every,
    Some,
    None,
};

StepCheck stepCheckFor(int id)
{
    if (id >= 4039 && id <= 4041)
        return StepCheck::Some;
    return id >= 4100 && id <= 4104 ? StepCheck::None : StepCheck::Every;
}

// Where each tick starts: partway through the entry, so every tick draws a moving step.
int positionFor(int id, int width, int height)
{
    if (id >= 4039 && id <= 4041)
        return 1; // a mosaic draws the same at every position before its end
    if (id == 4035 || id == 4036)
        return 8; // the blinds' slats open over 16 pixels, whatever the window's size
    if (growsOnItsFrame(id))
        return 16; // a chessboard grows over 32 pixels: 16 ticks on from here it still grows
    // A quarter of the shorter side is midway for the effects that run over half of it;
    // the fades run over 255.
    return std::min(std::min(width, height) / 4, 128);
}

// The source of a baseline copy: a picture drawn on, since a copy from a blank one is a
// fill that reads nothing.
Surface copySource(int width, int height)
{
    Surface source(width, height);
    source.fill(0x808080);
    return source;
}

using BenchTiming::median;
using BenchTiming::threadCpuSeconds;
using BenchTiming::wallSeconds;

// Marks at pixels that a tick's step draws, for counting the ticks that drew their step (a tick
// that presents its frame without drawing presents the marks again). What the step draws at a
// position is found once, untimed, on a frame set whole to a colour no drawing leaves (see-
// through blue-green: an opaque draw, a copy or a blend replaces it); a few of the pixels it
// drew, spread over them, are that position's marks. Before each timed tick they are set in
// the frame the step draws into, and after it the presented frame must show none of them (of
// a step that draws cells picked at random, not all of them). Setting and reading a few pixels
// costs nothing next to a tick. The marks are written without detaching the frame's picture:
// it keeps its cache key, by which an effect tells a frame it drew from one changed elsewhere
// (and draws all of it again), so the marks change nothing of the work they check.
class StepMarks
{
public:
    static constexpr QRgb kMark = 0x4000C0A0u;
    static constexpr int kMarks = 16;

    // A tick counts when it drew over every mark, or with `some`, over one at least.
    explicit StepMarks(bool some) : m_some(some) {}

    // Finds the marks of `position`: `frame` set whole to the mark, then `tick`, then the pixels
    // of `presented` that are not the mark.
    void learn(int position, QImage& frame, const std::function<void()>& tick, const QImage& presented)
    {
        for (int y = 0; y < frame.height(); ++y)
            std::fill_n(pixelsOf(frame, y), frame.width(), kMark);
        tick();
        std::vector<QPoint>& marks = m_marks[position];
        marks.clear();
        const qint64 drawn = drawnPixels(presented, {}, marks);
        std::vector<qint64> picked;
        for (int i = 0; i < kMarks && drawn > 0; ++i)
            picked.push_back(drawn * (2 * i + 1) / (2 * kMarks));
        drawnPixels(presented, picked, marks);
    }
    // Before a tick at `position`: sets its marks in `frame`.
    void mark(int position, QImage& frame) const
    {
        for (const QPoint& at : marksOf(position))
            pixelsOf(frame, at.y())[at.x()] = kMark;
    }
    // After it: the tick counts when its position has marks and `presented` shows none of them
    // (with `some`: not all of them).
    void settle(int position, const QImage& presented)
    {
        const std::vector<QPoint>& marks = marksOf(position);
        const auto left = std::count_if(marks.begin(), marks.end(), [&presented](const QPoint& at) {
            return reinterpret_cast<const QRgb*>(presented.constScanLine(at.y()))[at.x()] == kMark;
        });
        if (!marks.empty() && (m_some ? std::size_t(left) < marks.size() : left == 0))
            ++m_drawn;
    }
    // The ticks that drew over every mark of theirs.
    int drawn() const { return m_drawn; }

private:
    // A row of `frame` to write, the picture's cache key left as it is.
    static QRgb* pixelsOf(const QImage& frame, int y)
    {
        return reinterpret_cast<QRgb*>(const_cast<uchar*>(frame.constScanLine(y)));
    }
    const std::vector<QPoint>& marksOf(int position) const
    {
        static const std::vector<QPoint> none;
        const auto found = m_marks.find(position);
        return found == m_marks.end() ? none : found->second;
    }
    // Counts the pixels of `image` that are not the mark, and adds those of them whose indexes
    // (from 0, in row order) are `picked` (ascending) to `marks`.
    static qint64 drawnPixels(const QImage& image, const std::vector<qint64>& picked,
                              std::vector<QPoint>& marks)
    {
        qint64 counted = 0;
        auto next = picked.begin();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] == kMark)
                    continue;
                for (; next != picked.end() && *next == counted; ++next)
                    marks.emplace_back(x, y);
                ++counted;
            }
        }
        return counted;
    }

    const bool m_some;
    std::map<int, std::vector<QPoint>> m_marks; // by position
    int m_drawn = 0;
};

// An item played and shown for a tick before the measured one, as in a window's list.
void playItemBefore(EffectDriver& driver, const WINDOWEFFECTBLOCK& effect)
{
    driver.play(effect);
    driver.tick();
}

// The item is started (its pictures made, its content drawn: "start_ms", and its ratio to
// the median steady tick "start_x_tick") and its first tick is timed on its own, five times
// over ("first_tick_ms" in wall time, and in thread time "first_x_plain_tick" against the
// median plain tick and "x_steady_tick" against the median steady tick).
// Then each iteration times a block of plain ticks and a block of as many ticks, each tick a
// step after the one before it (from `position` on, back and forth over two steps), so
// every tick draws and presents a new frame. A block is one tick on a large window and 16
// on a small one, where the clock's own cost would otherwise weigh. A chessboard's block
// starts instead, untimed, from the step before `position` drawn on a blank frame, and each
// of its ticks grows the cells by a pixel. "x_plain_tick": the median tick block's thread time
// over the median plain tick block's.
void measureTicks(benchmark::State& state, EffectDriver& driver, const WINDOWEFFECTBLOCK& item, int width,
                  int height, int position, bool grows, StepCheck check = StepCheck::Every)
{
    CShowTextDlg& window = driver.window();
    const QImage picture = window.state().m_dcPage.image().copy();
    QImage frame(width, height, QImage::Format_RGB32);
    Surface presented(width, height);

    int ticks = 0;
    const auto tickAt = [&](int step) {
        TextEffectState& effect = window.state();
        effect.m_nPos = step - 1;
        effect.m_bExitPhase = 0;
        effect.m_nHoldCount = 0;
        window.onTimer(CShowTextDlg::kFrameTimer);
        ++ticks;
        benchmark::ClobberMemory();
    };
    // The plainest tick: the window's picture drawn over the whole frame with QPainter, and the
    // frame presented as the window's tick presents it (a copy into a buffer of its own).
    const auto plainTick = [&] {
        QPainter painter(&frame);
        painter.drawImage(0, 0, picture);
        painter.end();
        std::memcpy(presented.image().bits(), frame.constBits(), std::size_t(frame.sizeInBytes()));
        benchmark::ClobberMemory();
    };
    const auto secondsOf = [](auto&& operation) {
        const double start = wallSeconds();
        operation();
        return wallSeconds() - start;
    };

    const int presentedBefore = driver.shell().presentedFrames();
    // The item is played again a few times, as in a list that holds it more than once, and
    // its first tick timed each time: a single tick's time is one sample of a loaded machine.
    std::vector<double> starts;
    std::vector<double> firstTicks;
    std::vector<double> firstTicksCpu;
    for (int i = 0; i < kFirstTicks; ++i) {
        starts.push_back(secondsOf([&] { driver.play(item); }));
        const double cpuStart = threadCpuSeconds();
        firstTicks.push_back(secondsOf([&] { tickAt(position); }));
        firstTicksCpu.push_back(threadCpuSeconds() - cpuStart);
    }
    const double start = median(starts);
    const double firstTickCpu = median(firstTicksCpu);

    int step = 0;
    const int block = width * height >= 512 * 512 ? 1 : 16;
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming(block);
    QImage& drawnInto = window.state().m_dcFrame.image();
    const QImage& presentedFrame = driver.shell().lastFrame();
    StepMarks marks(check == StepCheck::Some);
    int markedTicks = 0;
    const auto markedTick = [&](int at) {
        marks.mark(at, drawnInto);
        tickAt(at);
        marks.settle(at, presentedFrame);
        ++markedTicks;
    };
    // The positions the timed ticks draw at, each learnt from the state its ticks start from;
    // then the frame as it was, written anew (so the effect draws its next tick whole).
    if (check != StepCheck::None) {
        const QImage before = drawnInto.copy();
        if (grows) {
            window.state().fillFrameWithBackground();
            tickAt(position - 1);
        }
        // In the order the timed ticks go: a step may draw through what the one before left
        // (a clip), and the timed ticks start after the last one learnt.
        std::vector<int> order = {position + 1, position};
        if (grows) {
            order.clear();
            for (int at = position; at < position + block; ++at)
                order.push_back(at);
        }
        for (const int at : order)
            marks.learn(
                at, drawnInto, [&] { tickAt(at); }, presentedFrame);
        std::memcpy(drawnInto.bits(), before.constBits(), std::size_t(before.sizeInBytes()));
    }

    std::function<void()> operation = [&] { markedTick(position + 1 - step++ % 2); };
    if (grows) {
        timing.prepare = [&] {
            window.state().fillFrameWithBackground();
            tickAt(position - 1);
            step = 0;
        };
        operation = [&] { markedTick(position + step++); };
    }
    const BenchTiming::Ratio timed =
        BenchTiming::timeAgainst(state, tickGoal(width, height), operation, plainTick, timing);
    // A tick that presented no frame (a window that stopped), or presented one without drawing
    // its step, timed nothing.
    if (driver.shell().presentedFrames() - presentedBefore < ticks && !state.error_occurred()) {
        state.SkipWithError("a tick presented no frame");
        return;
    }
    if (check != StepCheck::None &&
        !BenchTiming::checkCount(state, "ticks that drew their step over its marks", marks.drawn(),
                                 markedTicks))
        return;
    const double medianTick = timed.operationMs / 1e3;
    state.counters["first_tick_ms"] = median(firstTicks) * 1e3;
    state.counters["first_x_plain_tick"] = timed.baselineMs > 0 ? firstTickCpu * 1e3 / timed.baselineMs : 0;
    state.counters["start_ms"] = start * 1e3;
    state.counters["start_x_tick"] = medianTick > 0 ? start / medianTick : 0;
    const double firstRatio = medianTick > 0 ? firstTickCpu / medianTick : 0;
    if (width * height >= kFirstTickBoundArea && !state.error_occurred()) {
        BenchTiming::checkGoal(state, kFirstTickGoal, firstRatio, "(the item's first tick)");
        state.counters["first_tick_bound"] = kFirstTickGoal.bound;
        state.counters["bound"] = tickGoal(width, height).bound;
    } else {
        state.counters["x_steady_tick"] = firstRatio;
    }
}

void effectTick(benchmark::State& state)
{
    const int id = int(state.range(0));
    const int width = int(state.range(1));
    const int height = int(state.range(2));

    EffectDriver driver(QSize(width, height));
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = id;
    effect.nExitEffect = 4003;
    effect.hPicture = CoordinatePicture::make(std::min(width, 254), std::min(height, 254));
    effect.bBackPicture = 1;
    effect.nPictureMode = 1;
    effect.nPictureFit = 2;
    effect.nSpeed = 100;
    effect.nStay = 3;
    playItemBefore(driver, effect);
    measureTicks(state, driver, effect, width, height, positionFor(id, width, height), growsOnItsFrame(id),
                 stepCheckFor(id));
}

// An effect file of the designer's defaults (band width 10, five key colours) in one mode,
// long enough never to end; frame 50 of it.
void effectFileTick(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int width = int(state.range(1));
    const int height = int(state.range(2));

    EffectFileFixture::EffFixture file;
    file.mode = mode;
    file.frameCount = std::numeric_limits<std::int32_t>::max();
    file.angle = mode == 5000 ? 0.78539816 : 0; // the move at 45 degrees
    file.altShape4 = 1;
    file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.eff"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes()) < 0) {
        state.SkipWithError("the effect file could not be written");
        return;
    }
    out.close();

    EffectDriver driver(QSize(width, height));
    WINDOWEFFECTBLOCK effect{};
    effect.nEffect = kEffectFileId;
    effect.nSpeed = 60;
    driver.window().SetFileName(path);
    playItemBefore(driver, effect);
    measureTicks(state, driver, effect, width, height, 50, false, StepCheck::None);
}

// The most a new wheel's map may cost on a 4K window, in surface copies of its size.
// Measured 0.35 - 0.79.
constexpr BenchTiming::Goal kWheelMapGoal{"copy", 3.0};
constexpr int kWheelMapIterations = 60;

// Each iteration times one copy of a 4K surface and the making of a new wheel map of the
// designer's band width (10), its direction turned each time; "x_copy" is the median map's
// thread time over the median copy's.
void wheelMap(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const Surface source = copySource(width, height);
    Surface target(width, height);
    // The thread's first map, as a window's first wheel makes it, apart from the others.
    const double firstStart = threadCpuSeconds();
    {
        const RotateWheelMap first({QSize(width, height), QImage::Format_RGB32, 1, 9, false});
        benchmark::DoNotOptimize(&first);
    }
    const double firstMap = threadCpuSeconds() - firstStart;
    bool clockwise = false;
    // The last map made of each direction (each replaces, and so frees, the one before it).
    std::unique_ptr<RotateWheelMap> made[2];
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kWheelMapGoal,
        [&] {
            made[clockwise] = std::make_unique<RotateWheelMap>(
                RotateWheelMap::Key{QSize(width, height), QImage::Format_RGB32, 1, 10, clockwise});
            benchmark::DoNotOptimize(made[clockwise].get());
            clockwise = !clockwise;
        },
        [&] { target.copyFrom(0, 0, width, height, source, 0, 0); }, BenchTiming::threadCpuTiming());
    state.counters["map_ms"] = timed.operationMs;
    state.counters["first_x_copy"] = timed.baselineMs > 0 ? firstMap * 1e3 / timed.baselineMs : 0;
    // Each map paints every pixel with its sector's colour (none of them black, which the
    // canvases start from).
    const int last = RotateWheelMap::topSector(10);
    std::vector<std::uint32_t> colours;
    for (int sector = 0; sector <= last; ++sector)
        colours.push_back(0xFF000000u | std::uint32_t(sector + 1) * 0x010203u);
    QImage painted[2];
    for (int direction = 0; direction < 2; ++direction) {
        if (!BenchTiming::checkWork(state, made[direction] != nullptr, "no wheel map was made"))
            return;
        painted[direction] = QImage(width, height, QImage::Format_RGB32);
        painted[direction].fill(Qt::black);
        made[direction]->paint(painted[direction], colours.data(), last);
        BenchTiming::checkCount(
            state, "pixels a wheel map left unpainted",
            double(BenchPixels::differingFrom(painted[direction], painted[direction].rect(), 0) -
                   qint64(width) * height),
            0);
    }
    BenchTiming::checkWork(state,
                           BenchPixels::differingBetween(painted[0], painted[1], painted[0].rect()) > 0,
                           "the wheel maps of the two directions are the same");
}

// The items whose first tick in a new window is timed: a picture (as the ticks above play
// it), a line of text in a large font, the same on a see-through window, an analogue clock
// and an effect file of the colour wheel.
enum class FirstItem
{
    Picture,
    Text,
    SeeThroughText,
    Clock,
    EffectFile,
};

constexpr int kFirstItemWidth = 3840;
constexpr int kFirstItemHeight = 2160;
constexpr int kFirstItemIterations = 5;
// The most a new window's first item may take from the window's creation to its first tick
// presented: 100 ms, in copies of a 4K surface timed in the same run in the thread's own
// processor time (page faults included). Where the bound was set such a copy took some
// 3.3 ms of it. Every start but the slowest of the case's five is held to it too, in the same
// time: the starts that once took 226 - 500 ms now and then spent it all in this thread's page
// faults, for as long as the system was slow to fill fresh memory, so more than one start of
// a case. A single start is also slowed by what the process does once (a case run on its own
// loads the fonts at its first start: 27 copies) and by a machine that is short of memory for
// a moment (36 copies, once in some 600 cases); it is reported ("worst_x_copy"). (The wall
// time, "worst_ms", is reported too: on a machine that other programs share it is mostly
// their time.) Measured 4.7 - 18.7 (the median) and 5.6 - 15.3 (the slowest but one).
constexpr BenchTiming::Goal kFirstItemGoal{"copy", 30.0};

WINDOWATTRIBUTE firstItemRecord(FirstItem kind, int id, const QString& effectFile)
{
    WINDOWATTRIBUTE record{};
    record.rcWindow = RECT{0, 0, kFirstItemWidth, kFirstItemHeight};
    record.nKind = PlayerKind::Text;
    record.textBlock.rcContent = record.rcWindow;
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    effect.nEffect = id;
    effect.nExitEffect = 4003;
    effect.crText = 0xFFFFFF;
    effect.nSpeed = 100;
    effect.nStay = 3;
    switch (kind) {
    case FirstItem::Picture:
        effect.hPicture = CoordinatePicture::make(254, 254);
        effect.bBackPicture = 1;
        effect.nPictureMode = PictureMode::Picture;
        effect.nPictureFit = PictureFit::Stretch;
        break;
    case FirstItem::Text:
    case FirstItem::SeeThroughText: {
        LogFont font;
        font.lfHeight = -kFirstItemHeight / 4;
        effect.hFont = DrawingObjects::createFont(font);
        TextCodec::toFixed(QStringLiteral("Opening today 今日开业"), effect.szText);
        effect.nPictureMode = PictureMode::Text;
        effect.nTextKind = TextKind::SingleLine;
        effect.bTransparent = kind == FirstItem::SeeThroughText;
        break;
    }
    case FirstItem::Clock:
        effect.nPictureMode = PictureMode::Picture;
        effect.nSpeed = 500;
        effect.acrClockColors[0] = 0xFFFFFF;
        effect.acrClockColors[2] = 0x0000FF;
        effect.acrClockColors[3] = 0x00FF00;
        effect.acrClockColors[4] = 0xFF0000;
        break;
    case FirstItem::EffectFile:
        TextCodec::toFixed(effectFile, record.textBlock.szFile);
        effect.nSpeed = 60;
        break;
    }
    return record;
}

// Each iteration times one copy of a 4K surface and, apart, a new control object creating
// its window with the item on a 4K host and playing it ("start_ms"), and the first tick of
// the window's frame timer, presented into the host ("first_tick_ms"); the window is
// destroyed untimed before the next. "x_copy": the median start and first tick over the
// median copy, both in thread time; "second_worst_x_copy": the slowest start and first tick
// but one in thread time over the median copy, an error beyond the same bound, and
// "worst_x_copy" the slowest; "worst_ms": the slowest in wall time.
void firstItem(benchmark::State& state)
{
    const auto kind = FirstItem(state.range(0));
    const int id = int(state.range(1));
    QTemporaryDir folder;
    QString effectFile;
    if (kind == FirstItem::EffectFile) {
        EffectFileFixture::EffFixture file;
        file.mode = 5005;
        file.frameCount = std::numeric_limits<std::int32_t>::max();
        file.list1 = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
        effectFile = QDir(folder.path()).filePath(QStringLiteral("wheel.eff"));
        QFile out(effectFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes()) < 0) {
            state.SkipWithError("the effect file could not be written");
            return;
        }
    }
    const std::shared_ptr<WindowHost> host = WindowHost::create(QSize(kFirstItemWidth, kFirstItemHeight));
    const Surface source = copySource(kFirstItemWidth, kFirstItemHeight);
    Surface target(kFirstItemWidth, kFirstItemHeight);
    std::vector<double> starts;
    std::vector<double> ticks;
    double worst = 0;
    std::vector<double> startsCpuMs; // each start and first tick in thread time
    std::unique_ptr<CControlObject> control;
    WINDOWATTRIBUTE record{};
    // The starts whose window the host showed with its first frame, looked at untimed.
    int shown = 0;
    const auto lookAtLastStart = [&] {
        if (control)
            shown += host->windowsShowingFrames() == 1 ? 1 : 0;
        control.reset();
    };
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming();
    timing.prepare = [&] {
        lookAtLastStart();
        record = firstItemRecord(kind, id, effectFile);
    };
    const BenchTiming::Ratio timed = BenchTiming::timeAgainst(
        state, kFirstItemGoal,
        [&] {
            const double cpuAt = threadCpuSeconds();
            double at = wallSeconds();
            control = std::make_unique<CControlObject>();
            control->CreateOneControl(host->handle(), currentThreadId(), record);
            control->Play(record);
            const double start = (wallSeconds() - at) * 1e3;
            at = wallSeconds();
            sendMessage(control->GetSafeHwnd(), WM_TIMER, CShowTextDlg::kFrameTimer, 0);
            const double tick = (wallSeconds() - at) * 1e3;
            starts.push_back(start);
            ticks.push_back(tick);
            worst = std::max(worst, start + tick);
            startsCpuMs.push_back((threadCpuSeconds() - cpuAt) * 1e3);
        },
        [&] { target.copyFrom(0, 0, kFirstItemWidth, kFirstItemHeight, source, 0, 0); }, timing);
    lookAtLastStart();
    host->close();
    state.counters["items_shown"] = shown;
    BenchTiming::checkCount(state, "new windows shown with their first frame", shown,
                            double(state.iterations()));
    state.counters["start_ms"] = median(starts);
    state.counters["first_tick_ms"] = median(ticks);
    state.counters["worst_ms"] = worst;
    if (startsCpuMs.empty() || timed.baselineMs <= 0)
        return;
    std::sort(startsCpuMs.begin(), startsCpuMs.end(), std::greater<double>());
    const double secondWorstCpu = startsCpuMs[std::min<std::size_t>(1, startsCpuMs.size() - 1)];
    const double secondWorstCopies = secondWorstCpu / timed.baselineMs;
    state.counters["worst_x_copy"] = startsCpuMs.front() / timed.baselineMs;
    state.counters["second_worst_x_copy"] = secondWorstCopies;
    if (secondWorstCopies > kFirstItemGoal.bound && !state.error_occurred()) {
        char why[160];
        std::snprintf(
            why, sizeof why,
            "two starts of %.1f ms of processor time and more, %.2fx copy, beyond the bound of %.2fx",
            secondWorstCpu, secondWorstCopies, kFirstItemGoal.bound);
        state.SkipWithError(why);
    }
}

void firstItemArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id != kEffectFileId)
            benchmark->Args({int(FirstItem::Picture), effect.id});
    benchmark->Args({int(FirstItem::Text), 4001});
    benchmark->Args({int(FirstItem::SeeThroughText), 4001});
    benchmark->Args({int(FirstItem::Clock), 4104});
    benchmark->Args({int(FirstItem::EffectFile), kEffectFileId});
    benchmark->ArgNames({"item", "effect"});
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFirstItemIterations);
}

const std::pair<int, int> kSizes[] = {{3840, 2160}, {1920, 1080}, {256, 64}};

void effectArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const TextEffect& effect : textEffects())
        if (effect.id != kEffectFileId)
            for (const auto& size : kSizes)
                benchmark->Args({effect.id, size.first, size.second});
    benchmark->ArgNames({"effect", "width", "height"});
    benchmark->UseManualTime()->Iterations(kIterations);
}

void modeArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int mode = 5000; mode <= 5006; ++mode)
        for (const auto& size : kSizes)
            benchmark->Args({mode, size.first, size.second});
    benchmark->ArgNames({"mode", "width", "height"});
    benchmark->UseManualTime()->Iterations(kIterations);
}

BENCHMARK(effectTick)->Apply(effectArguments);
BENCHMARK(effectFileTick)->Apply(modeArguments);
BENCHMARK(firstItem)->Apply(firstItemArguments);
BENCHMARK(wheelMap)
    ->Args({3840, 2160})
    ->ArgNames({"width", "height"})
    ->UseManualTime()
    ->Iterations(kWheelMapIterations);

} // namespace
