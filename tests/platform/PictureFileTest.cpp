#include "PictureFile.h"
#include "GzipBytes.h"
#include "PngHeader.h"
#include "StandInFiles.h"
#include "TiffHeader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

bool savePicture(const QString& path, const QSize& size, const char* format)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    return picture.save(path, format);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An SVG picture whose root element has `rootAttributes`, filled red, with `body` after it.
QByteArray svgText(const char* rootAttributes, const QByteArray& body = QByteArray())
{
    return QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" ") +
           rootAttributes + ">\n<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ff0000\"/>\n" +
           body + "</svg>\n";
}

// An SVG picture of 40 x 20 that draws the picture at `address` over itself.
QByteArray svgDrawing(const QByteArray& address)
{
    return svgText("xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"20\"",
                   "<image x=\"0\" y=\"0\" width=\"40\" height=\"20\" xlink:href=\"" + address + "\"/>\n");
}

QByteArray pngBytes(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "PNG");
    return bytes;
}

QByteArray pngDataAddress(const QByteArray& png)
{
    return "data:image/png;base64," + png.toBase64();
}

// An icon file's header and its one entry (16 x 16, 32 bits), the entry's data left out.
QByteArray iconHeader()
{
    return QByteArray("\0\0\1\0\1\0"            // reserved, type icon, one entry
                      "\x10\x10\0\0\1\0\x20\0"  // 16 x 16, planes 1, 32 bits
                      "\x68\x04\0\0\x16\0\0\0", // 1128 bytes at offset 22
                      22);
}

// A comment of `bytes` spaces: SVG text that costs its length to read and nothing to draw.
QByteArray padding(int bytes)
{
    return "<!--" + QByteArray(bytes, ' ') + "-->\n";
}

struct Case
{
    const char* name;
    std::function<bool(const QString&)> make;
    qint64 maxPixels;
    PictureFile::Verdict verdict;
    QSize decoded;          // invalid when nothing is decoded
    const char* reasonPart; // in the reason beside the file's name; empty when there is none
};

} // namespace

// What a picture's header says decides what is decoded: whole within the bound, at half its
// width and height up to four times the bound where the format decodes smaller by itself,
// refused beyond; a FIFO, a device and a file too large for a picture are not decoded at all.
TEST(PictureFile, DecidesFromTheHeaderWhatIsDecoded)
{
    using V = PictureFile::Verdict;
    const Case cases[] = {
        {"PNG within", [](const QString& p) { return savePicture(p, QSize(4, 2), "PNG"); }, 8, V::Whole,
         QSize(4, 2), ""},
        {"PNG halved", [](const QString& p) { return savePicture(p, QSize(300, 200), "PNG"); }, 20000,
         V::Halved, QSize(150, 100), "300 x 200"},
        {"JPEG halved", [](const QString& p) { return savePicture(p, QSize(301, 201), "JPG"); }, 20000,
         V::Halved, QSize(150, 100), "301 x 201"},
        {"PNG beyond four times", [](const QString& p) { return savePicture(p, QSize(300, 300), "PNG"); },
         20000, V::Refused, QSize(), "300 x 300"},
        {"BMP decodes only whole", [](const QString& p) { return savePicture(p, QSize(300, 200), "BMP"); },
         20000, V::Refused, QSize(), "300 x 200"},
        {"30000 x 30000 header", [](const QString& p) { return writeBytes(p, pngHeaderOnly(30000, 30000)); },
         PictureFile::MaxPixels, V::Refused, QSize(), "30000 x 30000"},
        {"TIFF within", [](const QString& p) { return savePicture(p, QSize(4, 2), "TIFF"); }, 8, V::Whole,
         QSize(4, 2), ""},
        // Small, so that the writer's conversion runs on this thread, not on Qt's pool.
        {"TIFF decodes only whole", [](const QString& p) { return savePicture(p, QSize(30, 20), "TIFF"); },
         200, V::Refused, QSize(), "30 x 20"},
        {"TIFF 30000 x 30000 header",
         [](const QString& p) { return writeBytes(p, tiffHeaderOnly(30000, 30000)); }, PictureFile::MaxPixels,
         V::Refused, QSize(), "30000 x 30000"},
        {"SVG within", [](const QString& p) { return writeBytes(p, svgText("width=\"40\" height=\"20\"")); },
         800, V::Whole, QSize(40, 20), ""},
        {"SVG halved", [](const QString& p) { return writeBytes(p, svgText("width=\"40\" height=\"20\"")); },
         799, V::Halved, QSize(20, 10), "40 x 20"},
        {"SVGZ beyond four times",
         [](const QString& p) { return writeBytes(p, gzipBytes(svgText("viewBox=\"0 0 30000 30000\""))); },
         PictureFile::MaxPixels, V::Refused, QSize(), "30000 x 30000"},
        {"SVG without a size", [](const QString& p) { return writeBytes(p, svgText("")); },
         PictureFile::MaxPixels, V::Refused, QSize(), "does not give its size"},
        // Its text alone is more than is ever parsed: refused before any of it is.
        {"SVGZ inflating beyond its bound",
         [](const QString& p) {
             return writeBytes(p, gzipBytes(svgText("width=\"40\" height=\"20\"",
                                                    padding(int(PictureFile::MaxVectorBytes)))));
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "inflates to more"},
        {"SVG file beyond its bound",
         [](const QString& p) {
             return writeBytes(
                 p, svgText("width=\"40\" height=\"20\"", padding(int(PictureFile::MaxVectorBytes))));
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "too large for a vector picture"},
        {"SVGZ cut short",
         [](const QString& p) {
             return writeBytes(p, gzipBytes(svgText("width=\"40\" height=\"20\"")).left(40));
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "damaged"},
        // The pictures an SVG document draws from are decoded whole as it is parsed.
        {"SVG holding a small PNG",
         [](const QString& p) { return writeBytes(p, svgDrawing(pngDataAddress(pngBytes(QSize(4, 2))))); },
         PictureFile::MaxPixels, V::Whole, QSize(40, 20), ""},
        {"SVG holding a PNG beyond the bound",
         [](const QString& p) {
             return writeBytes(p, svgDrawing(pngDataAddress(pngHeaderOnly(30000, 30000))));
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "the pictures it holds"},
        {"SVG holding an icon",
         [](const QString& p) {
             return writeBytes(p, svgDrawing("data:image/x-icon;base64," + iconHeader().toBase64()));
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "cannot be measured"},
        {"SVG drawing from another file",
         [](const QString& p) { return writeBytes(p, svgDrawing(" /dev/zero ")); }, PictureFile::MaxPixels,
         V::Refused, QSize(), "draws from another file (/dev/zero)"},
        {"gzip of a text", [](const QString& p) { return writeBytes(p, gzipBytes("not a picture\n")); },
         PictureFile::MaxPixels, V::NotPicture, QSize(), "not a picture"},
        {"too large a file",
         [](const QString& p) {
             return writeBytes(p, pngHeaderOnly(2, 2)) && QFile(p).resize(PictureFile::MaxFileBytes + 1);
         },
         PictureFile::MaxPixels, V::Refused, QSize(), "too large"},
        {"text", [](const QString& p) { return writeBytes(p, "not a picture\n"); }, PictureFile::MaxPixels,
         V::NotPicture, QSize(), "not a picture"},
        {"FIFO", [](const QString& p) { return makeFifo(p); }, PictureFile::MaxPixels, V::Unreadable, QSize(),
         "FIFO"},
        {"link to a device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         PictureFile::MaxPixels, V::Unreadable, QSize(), "device"},
        {"missing", [](const QString&) { return true; }, PictureFile::MaxPixels, V::Unreadable, QSize(),
         "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("picture"));
        ASSERT_TRUE(c.make(path));

        PictureFile::Plan measured;
        PictureFile::Picture loaded;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(20), [&] {
            measured = PictureFile::measure(path, {c.maxPixels});
            loaded = PictureFile::load(path, {c.maxPixels});
        })) << "blocked";
        EXPECT_EQ(measured.verdict, c.verdict);
        EXPECT_EQ(loaded.plan.verdict, c.verdict);
        EXPECT_EQ(measured.decoded, c.decoded);
        if (c.decoded.isValid()) {
            EXPECT_EQ(loaded.image.size(), c.decoded);
            EXPECT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        } else {
            EXPECT_TRUE(loaded.image.isNull());
            EXPECT_TRUE(loaded.error.contains(path)) << loaded.error.toStdString();
        }
        if (*c.reasonPart) {
            EXPECT_TRUE(measured.reason.contains(path)) << measured.reason.toStdString();
            EXPECT_TRUE(measured.reason.contains(QLatin1String(c.reasonPart)))
                << measured.reason.toStdString();
        } else {
            EXPECT_TRUE(measured.reason.isEmpty()) << measured.reason.toStdString();
        }
    }
}

// The picture decoded whole is the picture, and one halved keeps its colours.
TEST(PictureFile, DecodedPicturesKeepTheirPixels)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    QByteArray bytes;
    QBuffer out(&bytes);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&out, "PNG"));

    QBuffer whole(&bytes);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const PictureFile::Picture same = PictureFile::decode(whole, QStringLiteral("memory"), {800});
    EXPECT_EQ(same.image.convertToFormat(QImage::Format_RGB32), picture);

    QBuffer halved(&bytes);
    ASSERT_TRUE(halved.open(QIODevice::ReadOnly));
    const PictureFile::Picture half = PictureFile::decode(halved, QStringLiteral("memory"), {799});
    ASSERT_EQ(half.image.size(), QSize(20, 10));
    EXPECT_EQ(half.image.pixel(10, 5), qRgb(10, 200, 30));
    EXPECT_TRUE(half.plan.reason.contains(QLatin1String("memory"))) << half.plan.reason.toStdString();
}

// The caller that admits a picture sees its plan before anything of it is decoded; one it does
// not admit is not decoded, with the caller's reason, and a picture that is not decoded by its
// plan is never put to the caller.
TEST(PictureFile, APictureIsDecodedOnlyWhenItsPlanIsAdmitted)
{
    QByteArray bytes = pngBytes(QSize(40, 20));
    std::vector<QSize> asked;
    const auto admitNone = [&asked](const PictureFile::Plan& plan) {
        asked.push_back(plan.decoded);
        return QStringLiteral("not now");
    };
    QBuffer refused(&bytes);
    ASSERT_TRUE(refused.open(QIODevice::ReadOnly));
    const PictureFile::Picture none =
        PictureFile::decode(refused, QStringLiteral("memory"), {799}, admitNone);
    EXPECT_TRUE(none.image.isNull());
    EXPECT_EQ(none.error, QStringLiteral("not now"));
    EXPECT_EQ(none.plan.verdict, PictureFile::Verdict::Halved);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), QSize(20, 10));

    QBuffer admitted(&bytes);
    ASSERT_TRUE(admitted.open(QIODevice::ReadOnly));
    const PictureFile::Picture whole = PictureFile::decode(
        admitted, QStringLiteral("memory"), {800}, [](const PictureFile::Plan&) { return QString(); });
    EXPECT_EQ(whole.image.size(), QSize(40, 20)) << whole.error.toStdString();

    QBuffer tooLarge(&bytes);
    ASSERT_TRUE(tooLarge.open(QIODevice::ReadOnly));
    asked.clear();
    const PictureFile::Picture refusedByPlan =
        PictureFile::decode(tooLarge, QStringLiteral("memory"), {100}, admitNone);
    EXPECT_EQ(refusedByPlan.plan.verdict, PictureFile::Verdict::Refused);
    EXPECT_TRUE(asked.empty());
}

// A vector picture is drawn at the size its plan gives, in its own colours, from the text
// that was measured.
TEST(PictureFile, VectorPicturesAreDrawnAtThePlannedSize)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "SVGZ" : "SVG");
        const QByteArray text = svgText("width=\"40\" height=\"20\"");
        QByteArray bytes = compressed ? gzipBytes(text) : text;
        QBuffer whole(&bytes);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const PictureFile::Picture same = PictureFile::decode(whole, QStringLiteral("memory"), {800});
        ASSERT_EQ(same.image.size(), QSize(40, 20)) << same.error.toStdString();
        EXPECT_EQ(same.image.pixel(39, 19), qRgb(255, 0, 0));
        QBuffer halved(&bytes);
        ASSERT_TRUE(halved.open(QIODevice::ReadOnly));
        const PictureFile::Picture half = PictureFile::decode(halved, QStringLiteral("memory"), {799});
        ASSERT_EQ(half.image.size(), QSize(20, 10)) << half.error.toStdString();
        EXPECT_EQ(half.image.pixel(10, 5), qRgb(255, 0, 0));
    }
}

// The size is the root element's: the rest of the document is not parsed to measure it (a
// body that does not parse is found only when the picture is decoded).
TEST(PictureFile, AVectorPictureIsMeasuredFromItsRootElement)
{
    struct SizeCase
    {
        const char* root;
        QSize size;
    };
    const SizeCase cases[] = {
        {"width=\"40\" height=\"20\"", QSize(40, 20)},
        {"width=\" 40px \" height=\"20.6px\"", QSize(40, 20)},
        {"width=\"10mm\" height=\"1in\"", QSize(35, 90)},
        {"width=\"8pt\" height=\"2pc\"", QSize(10, 30)},
        {"width=\"1e3\" height=\"2E2\"", QSize(1000, 200)},
        {"viewBox=\"0 0 300 150\"", QSize(300, 150)},
        {"width=\"50%\" height=\"100%\" viewBox=\"0,0,300,150\"", QSize(150, 150)},
        {"width=\"100\" viewBox=\"0 0 300 150\"", QSize(300, 150)},
        {"width=\"40\" height=\"20\" viewBox=\"0 0 400 100\"", QSize(40, 20)},
        {"width=\"2em\" height=\"3ex\"", QSize()},
        {"width=\"0\" height=\"20\"", QSize()},
        {"viewBox=\"0 0 -3 150\"", QSize()},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.root);
        QByteArray bytes = svgText(c.root, "<g><unclosed></g>\n");
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const PictureFile::Picture picture = PictureFile::decode(device, QStringLiteral("memory"));
        EXPECT_EQ(picture.plan.stored, c.size);
        EXPECT_EQ(picture.plan.verdict,
                  c.size.isValid() ? PictureFile::Verdict::Whole : PictureFile::Verdict::Refused);
        EXPECT_TRUE(picture.image.isNull());
        if (c.size.isValid()) {
            EXPECT_TRUE(picture.error.contains(QLatin1String("cannot be decoded")))
                << picture.error.toStdString();
        }
    }
}

// The bound on vector text is the caller's: a file or an inflated text one byte over it is
// refused, one at it is read.
TEST(PictureFile, TheVectorTextBoundHoldsToTheByte)
{
    const QByteArray text = svgText("width=\"4\" height=\"2\"");
    const qint64 size = text.size();
    for (const bool compressed : {false, true}) {
        for (const qint64 bound : {size, size - 1}) {
            SCOPED_TRACE(std::string(compressed ? "SVGZ" : "SVG") + " bound " + std::to_string(bound));
            QByteArray bytes = compressed ? gzipBytes(text) : text;
            QBuffer device(&bytes);
            ASSERT_TRUE(device.open(QIODevice::ReadOnly));
            PictureFile::Bounds bounds;
            bounds.vectorBytes = bound;
            const PictureFile::Picture picture =
                PictureFile::decode(device, QStringLiteral("memory"), bounds);
            if (bound == size) {
                EXPECT_EQ(picture.image.size(), QSize(4, 2)) << picture.error.toStdString();
            } else {
                EXPECT_EQ(picture.plan.verdict, PictureFile::Verdict::Refused);
                EXPECT_TRUE(picture.error.contains(QLatin1String("too large for a vector picture")))
                    << picture.error.toStdString();
            }
        }
    }
}
