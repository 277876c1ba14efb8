// The rule for what the programs start: a path is vouched for only when it was looked at whole,
// however deep it lies and however long the text of a link on the way, and what cannot be looked
// at is named, never taken for safe.
#include "OwnerRule.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool makeOpenFolder(const QString& path)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
}

// A chain of folders of 250-character names below `top`, longer as a path than the system takes
// in one lookup (PATH_MAX), made and removed through descriptors. Its deepest folder's path.
class DeepFolders
{
public:
    static constexpr int kDepth = 17;

    explicit DeepFolders(const QString& top) : m_top(top)
    {
        UniqueFd folder(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_path = top;
        for (int i = 0; i < kDepth && folder.valid(); ++i) {
            if (::mkdirat(folder.get(), kName.constData(), 0755) != 0)
                return;
            folder = UniqueFd(::openat(folder.get(), kName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            m_path += QLatin1Char('/') + QLatin1String(kName);
        }
        m_made = folder.valid();
    }
    ~DeepFolders()
    {
        // From the deepest up, each removed from its folder's descriptor.
        std::vector<UniqueFd> folders;
        folders.emplace_back(
            ::open(QFile::encodeName(m_top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (folders.back().valid() && folders.size() <= std::size_t(kDepth))
            folders.emplace_back(
                ::openat(folders.back().get(), kName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (std::size_t i = folders.size(); i-- > 0;) {
            ::unlinkat(folders[i].get(), "open", AT_REMOVEDIR);
            if (i > 0)
                ::unlinkat(folders[i - 1].get(), kName.constData(), AT_REMOVEDIR);
        }
    }
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;

    bool made() const { return m_made; }
    QString path() const { return m_path; }
    // Makes `name` in the deepest folder through its descriptor (the destructor removes "open").
    bool makeFolder(const QString& name, mode_t mode) const
    {
        UniqueFd folder(::open(QFile::encodeName(m_top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int i = 0; i < kDepth && folder.valid(); ++i)
            folder = UniqueFd(::openat(folder.get(), kName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const QByteArray native = QFile::encodeName(name);
        return folder.valid() && ::mkdirat(folder.get(), native.constData(), mode) == 0 &&
               ::fchmodat(folder.get(), native.constData(), mode, 0) == 0;
    }

private:
    inline static const QByteArray kName = QByteArray(250, 'd');
    const QString m_top;
    QString m_path;
    bool m_made = false;
};

} // namespace

// Where a part of the path cannot be looked at (missing, a file taken for a folder, a link that
// leads nowhere, /proc's link to a pipe) nobody can vouch for what the path names then: it is
// named, and so is what another user may change behind a link of /proc or beyond the length of
// path the system takes at once.
TEST(OwnerRule, APathIsVouchedForOnlyWhenLookedAtWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QDir(dir.path()).canonicalPath();
    const auto at = [&base](const char* name) { return base + QLatin1Char('/') + QLatin1String(name); };
    {
        QFile file(at("file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(at("loop-b"), at("loop-a")) && QFile::link(at("loop-a"), at("loop-b")));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const UniqueFd readEnd(ends[0]);
    const UniqueFd writeEnd(ends[1]);
    const QString pipe = QStringLiteral("/proc/self/fd/%1").arg(ends[0]);

    // A working folder whose name is longer than a link's text was once taken to be.
    const QString longName = QString(250, QLatin1Char('w'));
    ASSERT_TRUE(makeOpenFolder(at("open-cwd")));
    ASSERT_TRUE(QDir().mkpath(at("open-cwd") + QLatin1Char('/') + longName + QStringLiteral("/inner")));
    DeepFolders deep(base);
    ASSERT_TRUE(deep.made());
    ASSERT_TRUE(deep.makeFolder(QStringLiteral("open"), 0777));

    const struct
    {
        QString path;
        QString says;
    } rows[] = {
        {at("missing/program"), at("missing") + QStringLiteral(" does not exist")},
        {at("file/program"), at("file/program") + QStringLiteral(" cannot be looked at: Not a directory")},
        {at("loop-a"), QStringLiteral(" cannot be looked at: Too many levels of symbolic links")},
        {pipe + QStringLiteral("/program"), QStringLiteral(" does not exist")},
        {QStringLiteral("/proc/self/cwd/program"),
         at("open-cwd") + QStringLiteral(" may be changed by every user")},
        {deep.path() + QStringLiteral("/open/program"),
         deep.path() + QStringLiteral("/open may be changed by every user")},
    };
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at("open-cwd") + QLatin1Char('/') + longName + QStringLiteral("/inner")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.left(300).toStdString());
        const QString why = OwnerRule::othersMayChangeAlongPath(row.path);
        EXPECT_TRUE(why.contains(row.says)) << why.left(300).toStdString();
        const OwnerRule::PathCheck check = OwnerRule::checkAlongPath(row.path);
        EXPECT_FALSE(check.passed());
        EXPECT_FALSE(check.held.valid());
    }
    QDir::setCurrent(working);

    // Looked at whole, the same path is vouched for and what it names held.
    const OwnerRule::PathCheck check = OwnerRule::checkAlongPath(at("file"));
    EXPECT_TRUE(check.passed()) << check.changeable.toStdString() << check.unreachable.toStdString();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(at("file")).constData(), &info), 0);
    EXPECT_EQ(check.info.st_ino, info.st_ino);
    struct stat held
    {
    };
    ASSERT_EQ(::fstat(check.held.get(), &held), 0);
    EXPECT_EQ(held.st_ino, info.st_ino);
}
