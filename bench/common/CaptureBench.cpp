// Desktop capture of a 1920x1080 region from a private X server (Xvfb) into a record's
// picture, through shared memory and through plain requests, each reported as a ratio to
// one memcpy of the same bytes in the same run (counter "x_memcpy"). Target: shared memory
// within 3x. Skips without Xvfb.
#include "CapDesktopFrame.h"
#include "MemcpyRatio.h"
#include "PrivateXServer.h"
#include "UnaidedObject.h"
#include "UnityBmp.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The server of this run, started by main(); null when it could not start (g_why says why).
PrivateXServer* g_server = nullptr;
QString g_why;

void captureRegion(benchmark::State& state, CapDesktopFrame::Transport transport)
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
    measureAgainstMemcpy(state, std::size_t(kWidth) * kHeight * 4,
                         [&] { capture.CaptureRegion(target, 0, 0); });
    state.SetLabel(capture.usesSharedMemory() ? "shared memory" : "plain requests");
}

void sharedMemory(benchmark::State& state)
{
    captureRegion(state, CapDesktopFrame::Transport::Any);
}

void plainRequests(benchmark::State& state)
{
    captureRegion(state, CapDesktopFrame::Transport::PlainOnly);
}

} // namespace

BENCHMARK(sharedMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(plainRequests)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // the X server runs as a Qt process
    PrivateXServer server;
    if (server.start(QSize(kWidth, kHeight), &g_why)) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
        server.showPicture(QRect(0, 0, kWidth, kHeight), picture);
        g_server = &server;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
