#include "PictureFile.h"
#include "PngHeader.h"
#include "StandInFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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
            measured = PictureFile::measure(path, c.maxPixels);
            loaded = PictureFile::load(path, c.maxPixels);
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
    const PictureFile::Picture same = PictureFile::decode(whole, QStringLiteral("memory"), 800);
    EXPECT_EQ(same.image.convertToFormat(QImage::Format_RGB32), picture);

    QBuffer halved(&bytes);
    ASSERT_TRUE(halved.open(QIODevice::ReadOnly));
    const PictureFile::Picture half = PictureFile::decode(halved, QStringLiteral("memory"), 799);
    ASSERT_EQ(half.image.size(), QSize(20, 10));
    EXPECT_EQ(half.image.pixel(10, 5), qRgb(10, 200, 30));
    EXPECT_TRUE(half.plan.reason.contains(QLatin1String("memory"))) << half.plan.reason.toStdString();
}
