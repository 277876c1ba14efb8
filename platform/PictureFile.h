#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;

// Pictures that the programs are given by path (an item's picture, a text's background, a
// page's background, a layout's background), measured from their header before anything is
// decoded, so that the memory a picture takes follows from a bound and not from what its
// header claims. Only a regular file is opened, without blocking (a FIFO or a device in a
// picture's place is refused), and only the formats whose size is known before decoding are
// pictures (PNG, JPEG, BMP, GIF, TIFF, SVG and SVGZ, the portable bitmaps, XBM, XPM). A
// vector picture is read whole within a bound on its text (a compressed one inflated within
// it) before anything parses it; its size is the one its root element gives, and the
// pictures it draws from are measured too (one that names another file is refused). Every
// reason names the file. Pure functions; any thread.
namespace PictureFile {

// No output needs more pixels than this: the largest desktop an output window covers (8K,
// 7680 x 4320) fits in it. A picture within it is decoded whole (256 MiB at 32 bits).
constexpr qint64 MaxPixels = qint64(8192) * 8192;
// A picture with up to this many times MaxPixels is decoded at half its width and height,
// where its format decodes at a smaller size without the whole picture in memory (JPEG,
// PNG, SVG). Larger pictures, and the other formats beyond MaxPixels, are refused: their
// decoding alone would take a worker for minutes.
constexpr qint64 HalvedPixelsFactor = 4;
// The largest picture file: an uncompressed picture of MaxPixels at 32 bits fits twice.
constexpr qint64 MaxFileBytes = qint64(512) * 1024 * 1024;
// The most SVG text that is parsed, as a file or inflated from an SVGZ file: parsing takes
// about ten times its text in memory and a second for every ten megabytes (time a close
// waits for a picture being decoded), and no picture an output shows needs more.
constexpr qint64 MaxVectorBytes = qint64(8) * 1024 * 1024;

// What may be decoded.
struct Bounds
{
    qint64 pixels = MaxPixels;
    qint64 vectorBytes = MaxVectorBytes;
};

enum class Verdict
{
    Whole,      // decoded at its stored size
    Halved,     // decoded at half its width and height
    Refused,    // more pixels than may be decoded, a size its header does not give, a file
                // over MaxFileBytes, or vector text over its bound
    NotPicture, // no decoder of this machine takes it (a video, a text)
    Unreadable, // missing, not a regular file, or it cannot be opened
};

struct Plan
{
    Verdict verdict = Verdict::Unreadable;
    QSize stored;   // the size its header gives; invalid when none was read
    QSize decoded;  // the size decoding makes; invalid unless Whole or Halved
    QString reason; // what was decided and why, naming the file; empty for Whole

    bool decodes() const { return verdict == Verdict::Whole || verdict == Verdict::Halved; }
};

// Measures the file at `path` without decoding it.
Plan measure(const QString& path, const Bounds& bounds = Bounds());
// The same for a picture open in `device` (at its start), named `name` in the reasons.
Plan measure(QIODevice& device, const QString& name, const Bounds& bounds = Bounds());

struct Picture
{
    QImage image; // null unless the plan decodes and decoding succeeded
    Plan plan;
    QString error; // why there is no image, naming the file; empty when there is one
};

// Decides, from the plan of a picture that would be decoded, whether it is: empty to go on,
// else why not (naming the picture), which becomes the picture's error. Runs on the decoding
// thread, once a picture is measured and before anything of it is decoded.
using Admit = std::function<QString(const Plan& plan)>;

// Reads the picture at `path` as its plan says.
Picture load(const QString& path, const Bounds& bounds = Bounds());
// The same for a picture open in `device` (at its start), named `name` in the reasons; with
// `admit`, only when it lets the picture be decoded.
Picture decode(QIODevice& device, const QString& name, const Bounds& bounds = Bounds(),
               const Admit& admit = Admit());

} // namespace PictureFile
