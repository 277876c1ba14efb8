#include "PictureCache.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A one-colour PNG of `size` at `path`.
bool writePng(const QString& path, const QSize& size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "PNG");
}

// What the windows are given: here the decoded picture in 32 bits.
QImage asRgb32(QImage image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

constexpr qint64 kBytes = 40 * 20 * 4; // of a 40 x 20 picture

class PictureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString picture(const char* name, QRgb colour, const QSize& size = QSize(40, 20))
    {
        const QString path = m_folder.filePath(QLatin1String(name));
        EXPECT_TRUE(writePng(path, size, colour));
        return path;
    }

    QTemporaryDir m_folder;
};

} // namespace

// Windows that ask for one picture at once get one decoded copy between them; once the last
// lets it go, its memory is given back and the next asks decode it afresh.
TEST_F(PictureCacheTest, WindowsAskingAtOnceShareOneDecoding)
{
    const QString path = picture("red.png", qRgb(255, 0, 0));
    PictureCache cache(asRgb32);
    constexpr int kWindows = 8;
    std::vector<PictureCache::Picture> got(kWindows);
    {
        std::vector<std::thread> windows;
        for (int i = 0; i < kWindows; ++i)
            windows.emplace_back([&cache, &got, &path, i] { got[std::size_t(i)] = cache.load(path); });
        for (std::thread& window : windows)
            window.join();
    }
    for (const PictureCache::Picture& each : got) {
        ASSERT_TRUE(each.held) << each.note.toStdString();
        EXPECT_EQ(each.image().constBits(), got[0].image().constBits());
        EXPECT_EQ(each.image().pixel(39, 19), qRgb(255, 0, 0));
    }
    PictureCache::Counts counts = cache.counts();
    EXPECT_EQ(counts.decodes, 1);
    EXPECT_EQ(counts.shared, kWindows - 1);
    EXPECT_EQ(counts.heldBytes, kBytes);

    got.clear();
    EXPECT_EQ(cache.counts().heldBytes, 0);
    EXPECT_TRUE(cache.load(path).held);
    EXPECT_EQ(cache.counts().decodes, 2);
}

// A file written anew is another picture, while the windows holding the old one keep it.
TEST_F(PictureCacheTest, AFileWrittenAnewIsDecodedAgain)
{
    const QString path = picture("face.png", qRgb(255, 0, 0));
    PictureCache cache(asRgb32);
    const PictureCache::Picture old = cache.load(path);
    ASSERT_TRUE(old.held);
    ASSERT_TRUE(QFile::remove(path));
    picture("face.png", qRgb(0, 0, 255), QSize(30, 20));

    const PictureCache::Picture fresh = cache.load(path);
    ASSERT_TRUE(fresh.held) << fresh.note.toStdString();
    EXPECT_EQ(fresh.image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(old.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cache.counts().decodes, 2);
    EXPECT_EQ(cache.counts().heldBytes, kBytes + 30 * 20 * 4);
}

// What all pictures held at once take stays within the bound: one that would pass it is not
// decoded, and its note names it; once a holder lets its picture go, it is.
TEST_F(PictureCacheTest, PicturesBeyondTheTotalBoundAreRefusedByName)
{
    const QString first = picture("first.png", qRgb(255, 0, 0));
    const QString second = picture("second.png", qRgb(0, 255, 0));
    const QString third = picture("third.png", qRgb(0, 0, 255));
    PictureCache cache(asRgb32, 2 * kBytes + kBytes / 2);
    PictureCache::Picture a = cache.load(first);
    const PictureCache::Picture b = cache.load(second);
    ASSERT_TRUE(a.held && b.held);

    const PictureCache::Picture refused = cache.load(third);
    EXPECT_FALSE(refused.held);
    EXPECT_TRUE(refused.note.contains(third)) << refused.note.toStdString();
    EXPECT_TRUE(refused.note.contains(QString::number(kBytes))) << refused.note.toStdString();
    EXPECT_EQ(cache.counts().refused, 1);
    EXPECT_EQ(cache.counts().decodes, 2);
    EXPECT_EQ(cache.counts().heldBytes, 2 * kBytes);
    // Sharing a picture already held takes nothing more.
    EXPECT_TRUE(cache.load(first).held);

    a = PictureCache::Picture();
    const PictureCache::Picture later = cache.load(third);
    ASSERT_TRUE(later.held) << later.note.toStdString();
    EXPECT_EQ(later.image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(cache.counts().heldBytes, 2 * kBytes);
}

// What the picture file says stays said: a picture decoded smaller says so to every window
// that shares it, and one that cannot be read says why, naming it.
TEST_F(PictureCacheTest, NotesNameThePicture)
{
    const QString large = picture("large.png", qRgb(255, 0, 0), QSize(60, 40));
    PictureFile::Bounds bounds;
    bounds.pixels = 1000;
    PictureCache cache(asRgb32, PictureCache::DefaultTotalBytes, bounds);
    const PictureCache::Picture first = cache.load(large);
    const PictureCache::Picture second = cache.load(large);
    ASSERT_TRUE(first.held && second.held);
    EXPECT_EQ(first.image().size(), QSize(30, 20));
    for (const PictureCache::Picture& each : {first, second})
        EXPECT_TRUE(each.note.contains(large) && each.note.contains(QLatin1String("decoded at 30 x 20")))
            << each.note.toStdString();

    const QString missing = m_folder.filePath(QStringLiteral("missing.png"));
    const PictureCache::Picture none = cache.load(missing);
    EXPECT_FALSE(none.held);
    EXPECT_TRUE(none.image().isNull());
    EXPECT_TRUE(none.note.contains(missing)) << none.note.toStdString();
}

// Pictures that no file holds are drawn once a key and shared like decoded ones, within the
// same bound: one that would pass it is not drawn at all, and a drawing that comes out of
// another size than was reserved for is not kept.
TEST_F(PictureCacheTest, DrawnPicturesAreSharedByKeyWithinTheSameBound)
{
    const QString path = picture("red.png", qRgb(255, 0, 0));
    PictureCache cache(asRgb32, 2 * kBytes + kBytes / 2);
    int drawings = 0;
    const auto blue = [&drawings](const QSize& size) {
        return [&drawings, size] {
            ++drawings;
            QImage drawn(size, QImage::Format_RGB32);
            drawn.fill(qRgb(0, 0, 255));
            return drawn;
        };
    };
    const PictureCache::Picture first =
        cache.draw("table a", QStringLiteral("a.json"), QSize(40, 20), blue({40, 20}));
    const PictureCache::Picture again =
        cache.draw("table a", QStringLiteral("a.json"), QSize(40, 20), blue({40, 20}));
    ASSERT_TRUE(first.held && again.held) << first.note.toStdString();
    EXPECT_EQ(first.image().constBits(), again.image().constBits());
    EXPECT_EQ(first.image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(drawings, 1);
    const PictureCache::Picture file = cache.load(path);
    ASSERT_TRUE(file.held) << "a file's picture beside it, in the same account";

    const PictureCache::Picture tooMany =
        cache.draw("table b", QStringLiteral("b.json"), QSize(40, 20), blue({40, 20}));
    EXPECT_FALSE(tooMany.held);
    EXPECT_EQ(drawings, 1) << "not drawn at all";
    EXPECT_TRUE(tooMany.note.contains(QLatin1String("b.json"))) << tooMany.note.toStdString();

    const PictureCache::Picture wrong =
        cache.draw("table c", QStringLiteral("c.json"), QSize(10, 10), blue({20, 20}));
    EXPECT_FALSE(wrong.held);
    EXPECT_TRUE(wrong.note.contains(QLatin1String("c.json"))) << wrong.note.toStdString();
    const PictureCache::Counts counts = cache.counts();
    EXPECT_EQ(counts.drawn, 1);
    EXPECT_EQ(counts.decodes, 1);
    EXPECT_EQ(counts.shared, 1);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(counts.heldBytes, 2 * kBytes) << "nothing stays reserved";
}
