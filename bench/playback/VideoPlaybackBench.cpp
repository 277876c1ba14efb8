// Plays a 1280x720, 30 frames per second clip into a video window while another thread
// keeps one core busy, and reports the frames decoded and presented per second as a ratio
// to the clip's own rate ("ratio"; 1.0 means no frame was lost).
#include "MediaFixtures.h"
#include "VideoWnd.h"

#include "MessageIds.h"
#include "ThreadMessages.h"
#include "WindowHost.h"
#include "WorkerThread.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRate = 30;
constexpr int kFrames = 90;

QString clipPath()
{
    static QTemporaryDir folder;
    static const QString path = QDir(folder.path()).filePath(QStringLiteral("clip720.webm"));
    static const bool made =
        folder.isValid() &&
        MediaFixtures::writeClip(path, {MediaFixtures::Codec::Vp8, true, kWidth, kHeight, kRate, kFrames});
    return made ? path : QString();
}

struct Run
{
    bool ended = false;
    std::uint64_t presented = 0;
    double seconds = 0;
};

// Plays the clip once on a worker thread of its own, as a play worker does.
Run playOnce(const QString& path)
{
    Run run;
    WorkerThread worker;
    worker.create([&] {
        std::shared_ptr<WindowHost> host = WindowHost::create(QSize(kWidth, kHeight));
        std::unique_ptr<CVideoWnd> window = CVideoWnd::create(host->handle(), QRect(0, 0, kWidth, kHeight));
        WINDOWTEXTBLOCK block{};
        block.rcContent = RECT{0, 0, kWidth, kHeight};
        for (int i = 0; i < path.size() && i < kPlayPathLength - 1; ++i)
            block.szFile[i] = char16_t(path.at(i).unicode());
        window->SetTextBlock(block);
        window->SetThreadId(currentThreadId());
        window->PlayItem(); // opens the file, blanks the window, then runs
        const std::uint64_t blank = window->presentedFrames();
        const auto start = std::chrono::steady_clock::now();
        Message message;
        while (getMessage(message, std::chrono::seconds(60)) == GetResult::Message) {
            if (message.window == kNoHandle && message.message == WM_PLAYITEMDONE) {
                run.ended = true;
                break;
            }
            dispatchMessage(message);
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.presented = window->presentedFrames() - blank;
    });
    worker.resume();
    worker.join(std::chrono::seconds(120));
    return run;
}

void videoPlayback(benchmark::State& state)
{
    qputenv("LED_AUDIO_SINK", "fakesink");
    const QString path = clipPath();
    if (path.isEmpty()) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        volatile std::uint64_t spin = 0;
        while (!stop.load(std::memory_order_relaxed))
            spin = spin + 1;
    });
    double ratio = 0;
    for (auto _ : state) {
        const Run run = playOnce(path);
        if (!run.ended || run.seconds <= 0) {
            state.SkipWithError("the clip did not play to its end");
            break;
        }
        state.SetIterationTime(run.seconds);
        ratio = (double(run.presented) / run.seconds) / kRate;
    }
    stop = true;
    busy.join();
    state.counters["ratio"] = ratio;
}

BENCHMARK(videoPlayback)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
