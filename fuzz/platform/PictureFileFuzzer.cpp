#include "PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Small, so that every input is decoded quickly and the halved decoding is reached often.
constexpr qint64 kMaxPixels = 256 * 256;
// Small for the same reason: a compressed vector picture that inflates beyond it is refused.
constexpr qint64 kMaxVectorBytes = 256 * 1024;

qint64 pixels(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The image plug-ins (JPEG, GIF, SVG ...) load with a GUI application; no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int applicationArgc = 1;
    static char* applicationArgv[] = {(*argv)[0], nullptr};
    static const auto* application = new QGuiApplication(applicationArgc, applicationArgv);
    (void)application;
    // What the bound is for: no decoder may take a block of memory far beyond the pictures
    // it lets through (a header that understates what decoding makes). Put first, so that a
    // limit given by hand wins.
    static char limit[] = "-malloc_limit_mb=64";
    static std::vector<char*> arguments(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, limit);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc = int(arguments.size()) - 1;
    return 0;
}

// Any bytes as a picture file: what its header says decides what is decoded, and nothing
// decoded ever has more pixels than the bound, whatever the header claims.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        __builtin_trap();
    PictureFile::Bounds bounds;
    bounds.pixels = kMaxPixels;
    bounds.vectorBytes = kMaxVectorBytes;
    const PictureFile::Picture picture = PictureFile::decode(buffer, QStringLiteral("fuzz"), bounds);
    const PictureFile::Plan& plan = picture.plan;
    switch (plan.verdict) {
    case PictureFile::Verdict::Whole:
        if (plan.decoded != plan.stored || pixels(plan.stored) > kMaxPixels)
            __builtin_trap();
        break;
    case PictureFile::Verdict::Halved:
        if (pixels(plan.stored) <= kMaxPixels || pixels(plan.decoded) > kMaxPixels ||
            pixels(plan.stored) > PictureFile::HalvedPixelsFactor * kMaxPixels)
            __builtin_trap();
        break;
    default:
        if (!picture.image.isNull() || plan.reason.isEmpty())
            __builtin_trap();
        break;
    }
    if (!picture.image.isNull() && pixels(picture.image.size()) > kMaxPixels)
        __builtin_trap();
    if (picture.image.isNull() != !picture.error.isEmpty())
        __builtin_trap();
    return 0;
}
