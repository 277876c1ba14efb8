// The walk over a path's parts that decides which links are followed: with links of the user's
// own alone it ends where the kernel's lookup ends, and what cannot be reached is left for the
// open to fail on.
#include "TrustedLinks.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeWalked(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(TrustedLinks, OwnLinksAreFollowedAnywhereOnThePathAsTheKernelFollowsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("real/inner")));
    ASSERT_TRUE(writeWalked(base + QStringLiteral("/real/inner/file"), "inner"));
    ASSERT_TRUE(writeWalked(base + QStringLiteral("/top"), "top"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/inner"), base + QStringLiteral("/relative")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real"), base + QStringLiteral("/absolute")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../relative/file"), base + QStringLiteral("/real/up")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-b"), base + QStringLiteral("/loop-a")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-a"), base + QStringLiteral("/loop-b")));
    const struct
    {
        const char* path; // within the folder
        const char* reached;
        RegularFile::Status read;
    } cases[] = {
        {"relative/file", "real/inner/file", RegularFile::Status::Read},
        {"absolute/inner/file", "real/inner/file", RegularFile::Status::Read},
        {"absolute/./inner//file", "real/inner/file", RegularFile::Status::Read},
        {"real/up", "real/inner/file", RegularFile::Status::Read},
        // ".." after a link leads up from where the link leads, not from the link.
        {"relative/../../top", "top", RegularFile::Status::Read},
        {"relative/missing/file", "real/inner/missing/file", RegularFile::Status::Missing},
        {"top/", "top/.", RegularFile::Status::Missing},
        {"top/file", "top/file", RegularFile::Status::Missing},
        {"loop-a", nullptr, RegularFile::Status::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = base + QLatin1Char('/') + QLatin1String(c.path);
        const TrustedLinks::Target target = TrustedLinks::resolve(path);
        EXPECT_FALSE(target.foreignLink);
        if (c.reached) {
            EXPECT_EQ(target.path, base + QLatin1Char('/') + QLatin1String(c.reached));
        }
        EXPECT_EQ(RegularFile::read(path, 64).status, c.read);
    }
    // A relative path starts from the working folder.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base + QStringLiteral("/real")));
    EXPECT_EQ(TrustedLinks::resolve(QStringLiteral("../relative/file")).path,
              base + QStringLiteral("/real/inner/file"));
    EXPECT_EQ(RegularFile::read(QStringLiteral("../relative/file"), 64).bytes, QByteArray("inner"));
    QDir::setCurrent(working);
    EXPECT_EQ(TrustedLinks::resolve(QString()).path, QString());
}

// A link is followed as far as its text goes, however long, also one of /proc that reports no
// length; where the walk cannot go on, the part it could not look at is named with the kernel's
// reason, and the rest is left for the open to fail on.
TEST(TrustedLinks, ReadsEveryLinkWholeAndNamesThePartItCannotLookAt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString deep = base + QLatin1Char('/') + QString(250, QLatin1Char('w'));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(writeWalked(deep + QStringLiteral("/file"), "deep"));
    ASSERT_TRUE(writeWalked(base + QStringLiteral("/top"), "top"));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-b"), base + QStringLiteral("/loop-a")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-a"), base + QStringLiteral("/loop-b")));

    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(deep));
    const TrustedLinks::Target throughProc = TrustedLinks::resolve(QStringLiteral("/proc/self/cwd/file"));
    const RegularFile::Result read = RegularFile::read(QStringLiteral("/proc/self/cwd/file"), 64);
    QDir::setCurrent(working);
    EXPECT_EQ(throughProc.path, deep + QStringLiteral("/file"));
    EXPECT_EQ(throughProc.unreachedError, 0);
    EXPECT_EQ(read.bytes, QByteArray("deep")) << read.error.toStdString();

    const struct
    {
        const char* path; // within the folder
        const char* unreached;
        int error;
    } cases[] = {
        {"missing/file", "missing", ENOENT},
        {"top/file", "top/file", ENOTDIR},
        {"loop-a/file", "loop-a", ELOOP}, // the 41st link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TrustedLinks::Target target =
            TrustedLinks::resolve(base + QLatin1Char('/') + QLatin1String(c.path));
        EXPECT_EQ(target.unreached, base + QLatin1Char('/') + QLatin1String(c.unreached));
        EXPECT_EQ(target.unreachedError, c.error);
        EXPECT_EQ(target.path, base + QLatin1Char('/') + QLatin1String(c.path));
    }
}
