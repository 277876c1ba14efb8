// A thread of ours, started from a QTimer's slot, writes a plain int that a later call of the
// same slot reads; no Qt data is shared, but both stacks pass through Qt's event loop and
// the thread was started under it. "race" lets the later slot see the write through a
// relaxed flag, which orders nothing: a data race the thread sanitizer must report whatever
// Qt frames the stacks hold. "ordered" hands the value over with release and acquire and must
// run clean. Started by ThreadSanitizerSuppressionsTest.cpp, in every build; it only races
// under the sanitizer's eye in the tsan preset.
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool ordered = argc > 1 && std::strcmp(argv[1], "ordered") == 0;
    const std::memory_order publish = ordered ? std::memory_order_release : std::memory_order_relaxed;
    const std::memory_order observe = ordered ? std::memory_order_acquire : std::memory_order_relaxed;

    int value = 0;
    std::atomic<bool> written{false};
    std::thread writer;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!writer.joinable()) {
            writer = std::thread([&] {
                value = 42;
                written.store(true, publish);
            });
            return;
        }
        if (!written.load(observe))
            return;
        const int seen = value;
        timer.stop();
        QCoreApplication::exit(seen == 42 ? 0 : 1);
    });
    timer.start();
    const int code = QCoreApplication::exec();
    writer.join();
    return code;
}
