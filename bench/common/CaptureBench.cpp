// Desktop capture of a 1920x1080 region from a private X server (Xvfb) into a record's
// picture, through shared memory and through plain requests, each timed in one run against
// one memcpy of the same bytes (counter "x_memcpy"), in wall time (the server does its part
// of the work in its own process). Shared memory is bounded below; plain requests are only
// reported. Skips without Xvfb.
#include "BenchTiming.h"
#include "BenchmarkRunner.h"
#include "CapDesktopFrame.h"
#include "PrivateXServer.h"
#include "UnaidedObject.h"
#include "UnityBmp.h"

#include <QCoreApplication>
#include <QImage>
#include <QPoint>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The picture the server shows, pixel by pixel.
QRgb screenPixel(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
}

// Whether `target` holds the screen's pixels at a few places spread over it.
bool holdsTheScreen(const CUnityBmp& target)
{
    const QPoint probes[] = {{0, 0}, {kWidth - 1, 0}, {777, 333}, {1500, 900}, {kWidth - 1, kHeight - 1}};
    for (const QPoint& at : probes) {
        if ((target.surface()->pixel(at.x(), at.y()) & 0xFFFFFFu) !=
            (screenPixel(at.x(), at.y()) & 0xFFFFFFu))
            return false;
    }
    return true;
}

// The server of this run, started by main(); null when it could not start (g_why says why).
PrivateXServer* g_server = nullptr;
QString g_why;

// Shared memory: measured 2.3 - 2.6; the bound is its goal. Plain requests (12 - 23) are
// only reported.
constexpr BenchTiming::Goal kSharedMemoryGoal{"memcpy", 3.0};
constexpr BenchTiming::Goal kPlainRequestsGoal{"memcpy", 0};

void captureRegion(benchmark::State& state, CapDesktopFrame::Transport transport,
                   const BenchTiming::Goal& goal)
{
    if (!g_server) {
        state.SkipWithError(g_why.toLocal8Bit().constData());
        return;
    }
    CapDesktopFrame capture;
    capture.Init(g_server->name(), transport);
    if (!capture.isReady()) {
        state.SkipWithError(capture.unavailableReason().toLocal8Bit().constData());
        return;
    }
    CUnityBmp target;
    target.m_nWidth = kWidth;
    target.m_nHeight = kHeight;
    CUnaidedObject::CreateUniteBmp(target);
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    BenchTiming::timeAgainst(
        state, goal, [&] { capture.CaptureRegion(target, 0, 0); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    state.SetLabel(capture.usesSharedMemory() ? "shared memory" : "plain requests");
    if (!state.error_occurred() && !holdsTheScreen(target))
        state.SkipWithError("the captured picture does not hold the screen's pixels");
}

void sharedMemory(benchmark::State& state)
{
    captureRegion(state, CapDesktopFrame::Transport::Any, kSharedMemoryGoal);
}

void plainRequests(benchmark::State& state)
{
    captureRegion(state, CapDesktopFrame::Transport::PlainOnly, kPlainRequestsGoal);
}

} // namespace

BENCHMARK(sharedMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(plainRequests)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // the X server runs as a Qt process
    PrivateXServer server;
    if (server.start(QSize(kWidth, kHeight), &g_why)) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, screenPixel(x, y));
        server.showPicture(QRect(0, 0, kWidth, kHeight), picture);
        g_server = &server;
    }
    const int status = runBenchmarks(argc, argv);
    g_server = nullptr;
    return status;
}
