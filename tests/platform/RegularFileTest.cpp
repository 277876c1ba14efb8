#include "RegularFile.h"
#include "StandInFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Case
{
    const char* name;
    std::function<bool(const QString&)> make; // makes the thing at the path given
    qint64 bound;
    RegularFile::Status expected;
    const char* errorPart; // in the error text beside the file's name; empty when read
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Every kind of thing that may stand in a file's place, read whole, checked only and opened
// for a reader of its own: the calls return at once, and only a regular file within its
// bound is taken.
TEST(RegularFile, TakesOnlyARegularFileWithinItsBound)
{
    const Case cases[] = {
        {"small file", [](const QString& p) { return writeBytes(p, "abc"); }, 16, RegularFile::Status::Read,
         ""},
        {"empty file", [](const QString& p) { return writeBytes(p, ""); }, 16, RegularFile::Status::Read, ""},
        {"exactly the bound", [](const QString& p) { return writeBytes(p, QByteArray(16, 'x')); }, 16,
         RegularFile::Status::Read, ""},
        {"one byte over", [](const QString& p) { return writeBytes(p, QByteArray(17, 'x')); }, 16,
         RegularFile::Status::TooLarge, "too large"},
        {"sparse 1.5 GiB", [](const QString& p) { return makeSparseFile(p, 3 * 512 * RegularFile::MiB); },
         4 * RegularFile::MiB, RegularFile::Status::TooLarge, "too large"},
        {"missing", [](const QString&) { return true; }, 16, RegularFile::Status::Missing, "does not exist"},
        {"FIFO", [](const QString& p) { return makeFifo(p); }, 16, RegularFile::Status::NotRegular, "FIFO"},
        {"folder", [](const QString& p) { return QDir().mkdir(p); }, 16, RegularFile::Status::NotRegular,
         "folder"},
        {"link to a device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, 16,
         RegularFile::Status::NotRegular, "device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("setting.ini"));
        ASSERT_TRUE(c.make(path));

        RegularFile::Result read;
        RegularFile::Result checked;
        RegularFile::Result opened;
        QFile openedFile;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] {
            read = RegularFile::read(path, c.bound);
            checked = RegularFile::check(path, c.bound);
            opened = RegularFile::open(path, c.bound, openedFile);
        })) << "blocked";
        EXPECT_EQ(read.status, c.expected);
        EXPECT_EQ(checked.status, c.expected);
        EXPECT_EQ(opened.status, c.expected);
        EXPECT_EQ(opened.error, read.error);
        EXPECT_EQ(openedFile.isOpen(), c.expected == RegularFile::Status::Read);
        if (c.expected == RegularFile::Status::Read) {
            EXPECT_TRUE(read.error.isEmpty());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(read.bytes, file.readAll());
            EXPECT_EQ(openedFile.readAll(), read.bytes);
        } else {
            EXPECT_TRUE(read.bytes.isEmpty());
            EXPECT_TRUE(read.error.contains(path)) << read.error.toStdString();
            EXPECT_TRUE(read.error.contains(QLatin1String(c.errorPart))) << read.error.toStdString();
        }
    }
}

// Links are followed while the user the program runs as, or root, made them; the first link of
// another user's is refused with its name (a file of the operator's alone that it names is
// never read for him), however it is reached. What was read tells its permissions.
TEST(RegularFile, FollowsOnlyTheLinksOfTheUserOrRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret.pro"));
    ASSERT_TRUE(writeBytes(secret, "the operator's own"));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0640), 0);
    const auto link = [&](const QString& target, const char* name, uid_t owner) {
        const QString path = dir.filePath(QLatin1String(name));
        return QFile::link(target, path) && ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
    };
    ASSERT_TRUE(link(secret, "own.pro", 0));
    ASSERT_TRUE(link(secret, "foreign.pro", 65534));
    ASSERT_TRUE(link(dir.filePath(QStringLiteral("foreign.pro")), "own-to-foreign.pro", 0));
    ASSERT_TRUE(link(dir.filePath(QStringLiteral("none.pro")), "foreign-dangling.pro", 65534));

    const RegularFile::Result own = RegularFile::read(dir.filePath(QStringLiteral("own.pro")), 64);
    EXPECT_EQ(own.status, RegularFile::Status::Read);
    EXPECT_EQ(own.bytes, QByteArray("the operator's own"));
    EXPECT_EQ(own.permissions, mode_t(0640));

    const struct
    {
        const char* path;
        const char* link; // the link named as not followed
    } refused[] = {
        {"foreign.pro", "foreign.pro"},
        {"own-to-foreign.pro", "foreign.pro"},
        {"foreign-dangling.pro", "foreign-dangling.pro"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const QString path = dir.filePath(QLatin1String(c.path));
        const QString says = QStringLiteral("%1 is a link that user 65534 made; it is not followed")
                                 .arg(dir.filePath(QLatin1String(c.link)));
        QFile opened;
        for (const RegularFile::Result& result : {RegularFile::read(path, 64), RegularFile::check(path, 64),
                                                  RegularFile::open(path, 64, opened)}) {
            EXPECT_EQ(result.status, RegularFile::Status::Failed);
            EXPECT_EQ(result.error, says);
            EXPECT_TRUE(result.bytes.isEmpty());
        }
        EXPECT_FALSE(opened.isOpen());
    }
}
