#pragma once

// Things that stand where a program expects a file: a FIFO (whose open blocks until a writer
// comes), a sparse file of a given size (no disk blocks behind it) and a file whose content a
// reader refuses. And a call run with a deadline, so a test of a reader that would block fails
// instead of hanging the suite.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// Runs `call` on its own thread; true when it returned within `limit`. A call that overstays
// is left blocked (the test has failed; the process ends with the test run).
inline bool returnsWithin(std::chrono::milliseconds limit, std::function<void()> call)
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, call = std::move(call)] {
        call();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

// What a reader is given in a file's place that it must refuse at once: a FIFO, and a file
// one byte beyond the reader's bound. `reason` is a word of the regular-file reader's error.
struct RefusedStandIn
{
    const char* what;
    std::function<bool(const QString&)> make;
    const char* reason;
};

inline std::vector<RefusedStandIn> refusedStandIns(qint64 bound)
{
    return {
        {"a FIFO", [](const QString& path) { return makeFifo(path); }, "FIFO"},
        {"one byte over the bound", [bound](const QString& path) { return makeSparseFile(path, bound + 1); },
         "too large"},
    };
}

// A regular file holding `bytes`, for a reader that refuses what it holds.
inline RefusedStandIn contentStandIn(const char* what, QByteArray bytes, const char* reason)
{
    return {what,
            [bytes](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write(bytes) == bytes.size();
            },
            reason};
}

// The same with no file at all, for readers that say a missing file by name too.
inline std::vector<RefusedStandIn> refusedOrMissingStandIns(qint64 bound)
{
    std::vector<RefusedStandIn> cases = refusedStandIns(bound);
    cases.push_back({"missing", [](const QString&) { return true; }, "does not exist"});
    return cases;
}
