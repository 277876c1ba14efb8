// Two threads of ours share one QImage: one paints its pixels, the other takes copies of it
// through QImage::copy (Qt's code reads the pixels). "race" leaves them unsynchronised, a data
// race the thread sanitizer must report although Qt's code makes one of the two accesses;
// "locked" puts a mutex between them and must run clean. Started by
// ThreadSanitizerSuppressionsTest.cpp, in every build; it only races under the sanitizer's eye
// in the tsan preset.
#include <QImage>

#include <cstring>
#include <mutex>
#include <thread>

int main(int argc, char** argv)
{
    const bool locked = argc > 1 && std::strcmp(argv[1], "locked") == 0;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(0);
    std::mutex mutex;
    auto guard = [&]() {
        return locked ? std::unique_lock<std::mutex>(mutex) : std::unique_lock<std::mutex>();
    };

    std::thread painter([&] {
        for (int i = 0; i < 2000; ++i) {
            const auto lock = guard();
            auto* pixels = reinterpret_cast<QRgb*>(image.bits());
            pixels[i % (64 * 64)] = qRgb(255, 0, 0);
        }
    });
    std::thread copier([&] {
        for (int i = 0; i < 200; ++i) {
            const auto lock = guard();
            const QImage snapshot = image.copy();
            if (snapshot.isNull())
                return;
        }
    });
    painter.join();
    copier.join();
    return 0;
}
