#include "AtomicFile.h"
#include "FaultInjection.h"
#include "FileModes.h"
#include "FullFileSystem.h"
#include "OptionStore.h"
#include "PlatformTestSupport.h"
#include "ProfileFile.h"
#include "RegularFile.h"
#include "TrustedLinks.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// contents(), read into `into`, whose memory is kept from one read to the next: a test that
// reads a large file again and again would otherwise pay for fresh memory each time.
void readContents(const QString& path, QByteArray& into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        into = QByteArray("<unreadable>");
        return;
    }
    into.resize(int(file.size()));
    into.resize(int(std::max<qint64>(0, file.read(into.data(), into.size()))));
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

mode_t permissions(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Everything in the folder but the named file.
QStringList others(const QString& folder, const QString& name)
{
    QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    all.removeAll(name);
    return all;
}

class AtomicFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("program.pro")) const { return m_dir.filePath(name); }

    // Saves through the helper with one file call made to fail; returns its exit code.
    int saveWithFault(const QString& fault, const QByteArray& text, int error = ENOSPC)
    {
        const QStringList arguments = {QStringLiteral("save"), path(), QString::fromUtf8(text),
                                       QStringLiteral("shared")};
        const FaultRun run = runWithFault(kHelper, arguments, fault, m_dir.path(), error);
        m_lastError = run.errorOutput;
        return run.exitCode;
    }

    QTemporaryDir m_dir;
    QString m_lastError;
};

} // namespace

TEST_F(AtomicFileTest, EveryFailedStepKeepsTheOldFileAndReportsIt)
{
    const struct
    {
        const char* fault;
        int error;
        const char* says;
    } cases[] = {
        {"write", ENOSPC, "cannot write"},   {"short-write", ENOSPC, "cannot write"},
        {"fsync", EIO, "cannot sync"},       {"close", EIO, "cannot close"},
        {"rename", EXDEV, "cannot replace"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(put(path(), "the good program"));
        EXPECT_EQ(saveWithFault(QString::fromLatin1(c.fault), "a new program", c.error), 20) << c.fault;
        EXPECT_TRUE(m_lastError.contains(QLatin1String(c.says)))
            << c.fault << ": " << m_lastError.toStdString();
        EXPECT_EQ(contents(path()), QByteArray("the good program")) << c.fault;
        EXPECT_EQ(others(m_dir.path(), QStringLiteral("program.pro")), QStringList())
            << c.fault << ": no temporary";
    }
    // Without a fault the same helper saves.
    EXPECT_EQ(saveWithFault(QStringLiteral("none"), "a new program"), 0) << m_lastError.toStdString();
    EXPECT_EQ(contents(path()), QByteArray("a new program"));
}

TEST_F(AtomicFileTest, AFolderThatCannotBeSyncedIsReported)
{
    ASSERT_TRUE(put(path(), "old"));
    EXPECT_EQ(saveWithFault(QStringLiteral("folder-fsync"), "new", EIO), 20);
    EXPECT_TRUE(m_lastError.contains(QLatin1String("cannot sync the folder"))) << m_lastError.toStdString();
    EXPECT_EQ(others(m_dir.path(), QStringLiteral("program.pro")), QStringList());
}

TEST_F(AtomicFileTest, SecretsAreCreatedForTheUserAloneAndOldFilesKeepTheirPermissions)
{
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(writeFileAtomically(path("options.json"), "{}", nullptr, FileAccess::Private));
    EXPECT_EQ(permissions(path("options.json")), mode_t(0600));
    EXPECT_TRUE(writeFileAtomically(path("area.cfg"), "x"));
    EXPECT_EQ(permissions(path("area.cfg")), mode_t(0644)) << "others follow the umask";

    // The operator's own choices stay, whichever way the file is saved.
    ASSERT_EQ(::chmod(QFile::encodeName(path("options.json")).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("area.cfg")).constData(), 0600), 0);
    EXPECT_TRUE(writeFileAtomically(path("options.json"), "{1}", nullptr, FileAccess::Private));
    EXPECT_TRUE(writeFileAtomically(path("area.cfg"), "y"));
    EXPECT_EQ(permissions(path("options.json")), mode_t(0640));
    EXPECT_EQ(permissions(path("area.cfg")), mode_t(0600));
    ::umask(mask);
}

// A save killed with SIGKILL before each of its calls that change the file or its folder in
// turn, and once run to its end: the file holds the old content or the new one, whole, every
// time; and the next save (of the old content again) removes what the killed one left.
TEST_F(AtomicFileTest, AKillAtAnyMomentOfASaveLeavesTheOldOrTheNewFileWhole)
{
    constexpr int kBytes = 1024 * 1024 + 123; // in 17 pieces
    const QByteArray before = generationContent(1, kBytes);
    const QByteArray after = generationContent(2, kBytes);
    const QStringList save = {QStringLiteral("save-generation"), path(), QStringLiteral("2"),
                              QString::number(kBytes)};
    int keptOld = 0;
    int tookNew = 0;
    // What each save left; each comparison of a megabyte is made once.
    QByteArray found;
    for (int call = 1;; ++call) {
        SCOPED_TRACE(call);
        ASSERT_LT(call, 200) << "a save never ends";
        ASSERT_TRUE(writeFileAtomically(path(), before));
        EXPECT_EQ(others(m_dir.path(), QStringLiteral("program.pro")), QStringList());
        const KilledRun run = runKilledBefore(kHelper, save, m_dir.path(), call);
        readContents(path(), found);
        const bool old = found == before;
        const bool fresh = !old && found == after;
        EXPECT_TRUE(old || fresh) << found.size() << " bytes, starting " << found.left(20).toStdString()
                                  << "\n"
                                  << run.output.toStdString();
        keptOld += old;
        tookNew += fresh;
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(found, after);
            break;
        }
    }
    EXPECT_GT(keptOld, 17) << "killed while it wrote each piece";
    EXPECT_GT(tookNew, 1) << "killed after the rename too";
}

// A file written with another file's content (a copy, a program read from it) grants its group
// and others nothing the other file did not, whether it is made or replaces one; the rest of
// the permissions are the file's own.
TEST_F(AtomicFileTest, AFileFromAnotherGrantsNoMoreThanIt)
{
    const UmaskScope mask(022);
    const struct
    {
        mode_t replaced; // 0: a new file
        mode_t source;
        mode_t written;
    } cases[] = {
        {0, 0600, 0600},    {0644, 0600, 0600}, {0664, 0640, 0640},
        {0600, 0644, 0600}, {0640, 0604, 0600}, {0, AnySource, 0644},
        {0, 0755, 0644},    {0755, 0600, 0700}, {0664, AnySource, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.replaced << " from " << c.source);
        QFile::remove(path());
        if (c.replaced != 0) {
            ASSERT_TRUE(put(path(), "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.replaced), 0);
        }
        ASSERT_TRUE(writeFileAtomically(path(), "new", nullptr, FileAccess::Shared, c.source));
        EXPECT_EQ(permissions(path()), c.written);
        EXPECT_EQ(contents(path()), QByteArray("new"));
    }
}

TEST_F(AtomicFileTest, ATemporaryFileOfAKilledSaveGoesAtTheNextSave)
{
    // What a save killed before its rename leaves, and one that a running save holds.
    ASSERT_TRUE(put(path(".program.pro.saving-killed"), "half"));
    ASSERT_TRUE(put(path(".program.pro.saving-running"), "busy"));
    ASSERT_TRUE(put(path(".other.pro.saving-killed"), "not ours"));
    const UniqueFd running(
        ::open(QFile::encodeName(path(".program.pro.saving-running")).constData(), O_RDONLY));
    ASSERT_TRUE(running.valid());
    ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);

    EXPECT_TRUE(writeFileAtomically(path(), "saved"));
    EXPECT_EQ(contents(path()), QByteArray("saved"));
    QStringList left = others(m_dir.path(), QStringLiteral("program.pro"));
    left.sort();
    EXPECT_EQ(left, (QStringList{".other.pro.saving-killed", ".program.pro.saving-running"}));
}

TEST_F(AtomicFileTest, ALinkIsFollowed)
{
    ASSERT_TRUE(put(path("real.ini"), "old"));
    ASSERT_TRUE(QFile::link(path("real.ini"), path("setting.ini")));
    EXPECT_TRUE(writeFileAtomically(path("setting.ini"), "new"));
    EXPECT_TRUE(QFileInfo(path("setting.ini")).isSymLink());
    EXPECT_EQ(contents(path("real.ini")), QByteArray("new"));
}

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A link at `link` to `target`, owned by `owner` (changing the owner needs root).
bool plantLink(const QString& target, const QString& link, uid_t owner)
{
    return QFile::link(target, link) &&
           (owner == ::geteuid() || ::lchown(QFile::encodeName(link).constData(), owner, owner) == 0);
}

} // namespace

// A link is followed while its owner is the user asked about or root; the first link of
// another user's stops the walk and is named, whoever may read its target.
TEST_F(AtomicFileTest, TrustedLinksAreThoseOfTheUserOrRoot)
{
    ASSERT_TRUE(put(path("real.ini"), "x"));
    ASSERT_TRUE(QFile::link(path("real.ini"), path("second.ini")));
    ASSERT_TRUE(QFile::link(QStringLiteral("second.ini"), path("first.ini"))); // relative
    const TrustedLinks::Target mine = TrustedLinks::resolve(path("first.ini"));
    EXPECT_EQ(mine.path, path("real.ini"));
    EXPECT_FALSE(mine.foreignLink);

    const uid_t other = ::geteuid() == 0 ? kOtherUser : ::geteuid() + 1;
    const TrustedLinks::Target seen = TrustedLinks::resolve(path("first.ini"), other);
    if (::geteuid() == 0) {
        // Root's links are followed by everyone.
        EXPECT_EQ(seen.path, path("real.ini"));
        EXPECT_FALSE(seen.foreignLink);
    } else {
        EXPECT_TRUE(seen.foreignLink);
        EXPECT_EQ(seen.path, path("first.ini"));
        EXPECT_EQ(seen.linkOwner, ::geteuid());
        EXPECT_TRUE(TrustedLinks::describe(seen).contains(QStringLiteral("is a link that user")));
    }
    EXPECT_EQ(TrustedLinks::resolve(path("none.ini")).path, path("none.ini"));
}

// A save run as root in a folder that another user can write: the links that user planted
// there are replaced by the saved file and never written through, neither to a file of root's
// nor into a folder of root's; the writer's own links are followed as before.
TEST_F(AtomicFileTest, ASaveFollowsNoLinkThatAnotherUserPlanted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    const QString shared = path("shared");
    const QString guarded = path("guarded");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(guarded));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(guarded).constData(), 0700), 0);
    const QString victim = guarded + QStringLiteral("/victim.conf");
    const QString absent = guarded + QStringLiteral("/new.conf");
    const QString ours = path("ours.ini");
    const QString link = shared + QStringLiteral("/config.ini");
    const struct
    {
        const char* what;
        QString target;
        uid_t owner;
        bool followed;
    } cases[] = {
        {"our link to our file", ours, 0, true},
        {"our dangling link", path("made.ini"), 0, true},
        {"another user's link to root's file", victim, kOtherUser, false},
        {"another user's dangling link into root's folder", absent, kOtherUser, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(put(victim, "root's own"));
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
        ASSERT_TRUE(put(ours, "ours"));
        QFile::remove(link);
        QFile::remove(path("made.ini"));
        ASSERT_TRUE(plantLink(c.target, link, c.owner));

        QString error;
        ASSERT_TRUE(writeFileAtomically(link, "saved", &error)) << error.toStdString();
        EXPECT_EQ(contents(link), QByteArray("saved"));
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.followed);
        EXPECT_EQ(contents(victim), QByteArray("root's own"));
        EXPECT_EQ(permissions(victim), mode_t(0600));
        EXPECT_FALSE(QFile::exists(absent));
        if (c.followed) {
            EXPECT_EQ(contents(c.target), QByteArray("saved"));
        } else {
            const struct stat made = statOf(link);
            EXPECT_EQ(made.st_uid, 0u) << "the link's owner is not the file's";
            EXPECT_NE(permissions(link), mode_t(0777)) << "nor are the link's permissions";
        }
    }
    // A link of ours that leads to a link of another user's: that one is replaced where it lies.
    QFile::remove(link);
    ASSERT_TRUE(plantLink(victim, link, kOtherUser));
    ASSERT_TRUE(plantLink(link, path("mine.ini"), 0));
    ASSERT_TRUE(writeFileAtomically(path("mine.ini"), "through mine"));
    EXPECT_TRUE(QFileInfo(path("mine.ini")).isSymLink());
    EXPECT_EQ(contents(link), QByteArray("through mine"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(victim), QByteArray("root's own"));
}

namespace {

constexpr uid_t kYetAnotherUser = 65533;

bool plantFile(const QString& path, const QByteArray& bytes, mode_t mode, uid_t owner)
{
    return put(path, bytes) && ::chmod(QFile::encodeName(path).constData(), mode) == 0 &&
           ::chown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

bool makeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

struct HelperRun
{
    int exitCode = -1;
    QString errorOutput;
};

// Runs the core helper as user and group 65534, without groups (setpriv, which needs root).
HelperRun runAsAnotherUser(const QStringList& arguments)
{
    QProcess helper;
    helper.start(QStringLiteral("setpriv"),
                 QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), kHelper} +
                     arguments);
    HelperRun run;
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = helper.exitCode();
    run.errorOutput = QString::fromLocal8Bit(helper.readAllStandardError());
    return run;
}

// Why the helper cannot be run as another user here (not root, no setpriv, a build folder that
// user may not reach); empty when it can.
QString cannotRunAsAnotherUser()
{
    if (::geteuid() != 0)
        return QStringLiteral("running as another user needs root");
    if (runAsAnotherUser({QStringLiteral("exit"), QStringLiteral("7")}).exitCode != 7)
        return QStringLiteral(
            "the helper cannot be run as user 65534 (setpriv, or a build folder he cannot reach)");
    return QString();
}

} // namespace

// A save over what another user put at its name: the saved file is the writer's, whatever
// stood there; a private one is for the writer alone, and a shared one grants no more than a
// new file would, nor more than the file it replaces did (its group keeps what it had).
TEST_F(AtomicFileTest, ASaveOverWhatAnotherUserPutAtItsNameIsTheWritersAndGrantsNoMore)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be made by root";
    const UmaskScope mask(022);
    const QString theirs = path("theirs.json");
    const QString name = path("options.json");
    const auto file = [&](mode_t mode) { return plantFile(name, "planted", mode, kOtherUser); };
    const auto fifo = [&](mode_t mode) {
        const QByteArray native = QFile::encodeName(name);
        return ::mkfifo(native.constData(), mode) == 0 && ::chmod(native.constData(), mode) == 0 &&
               ::chown(native.constData(), kOtherUser, kOtherUser) == 0;
    };
    const auto link = [&](mode_t mode) {
        return plantFile(theirs, "his own", mode, kOtherUser) && plantLink(theirs, name, kOtherUser);
    };
    const struct
    {
        const char* what;
        std::function<bool(mode_t)> plant;
        mode_t planted;
        FileAccess access;
        mode_t saved;
        gid_t group; // the saved file's
    } cases[] = {
        {"his file open to everyone", file, 0666, FileAccess::Private, 0600, kOtherUser},
        {"his file his group may read", file, 0640, FileAccess::Private, 0600, kOtherUser},
        {"his file he alone may read", file, 0400, FileAccess::Private, 0400, kOtherUser},
        {"his FIFO open to everyone", fifo, 0666, FileAccess::Private, 0600, 0},
        {"his link to his file open to everyone", link, 0666, FileAccess::Private, 0600, 0},
        {"his file open to everyone, shared", file, 0666, FileAccess::Shared, 0644, kOtherUser},
        {"his file his group may read, shared", file, 0640, FileAccess::Shared, 0640, kOtherUser},
        {"his file others may read, shared", file, 0604, FileAccess::Shared, 0604, kOtherUser},
        {"his FIFO open to everyone, shared", fifo, 0666, FileAccess::Shared, 0644, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(name);
        QFile::remove(theirs);
        ASSERT_TRUE(c.plant(c.planted));
        QString error;
        ASSERT_TRUE(writeFileAtomically(name, "root's secret", &error, c.access)) << error.toStdString();
        const struct stat saved = statOf(name);
        EXPECT_TRUE(S_ISREG(saved.st_mode));
        EXPECT_EQ(saved.st_mode & 07777, c.saved) << std::oct << (saved.st_mode & 07777);
        EXPECT_EQ(saved.st_uid, 0u) << "root's content is root's";
        EXPECT_EQ(saved.st_gid, c.group) << "only a file lends its group";
        EXPECT_EQ(contents(name), QByteArray("root's secret"));
        if (QFile::exists(theirs)) {
            EXPECT_EQ(contents(theirs), QByteArray("his own"));
        }
    }
}

// The same, saved by a user who is not root over root's file open to everyone, in a folder
// both may write: the file becomes his and no wider than a new one; root's group, which he
// cannot give it, is granted nothing in his.
TEST_F(AtomicFileTest, ASaveByAnotherUserOverRootsFileIsHis)
{
    if (const QString why = cannotRunAsAnotherUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const UmaskScope mask(022);
    const QString shared = path("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(makeFolder(shared, 0777));
    const struct
    {
        const char* name;
        const char* access;
        mode_t saved;
    } cases[] = {{"options.json", "private", 0600}, {"area.cfg", "shared", 0604}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = shared + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(plantFile(name, "root's", 0666, 0));
        const HelperRun run =
            runAsAnotherUser({QStringLiteral("save"), name, QStringLiteral("his"), QLatin1String(c.access)});
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
        const struct stat saved = statOf(name);
        EXPECT_EQ(saved.st_mode & 07777, c.saved) << std::oct << (saved.st_mode & 07777);
        EXPECT_EQ(saved.st_uid, kOtherUser);
        EXPECT_EQ(contents(name), QByteArray("his"));
    }
}

// A link that another user made for a folder on the way to the file, not only at its name, is
// followed neither to read nor to write nor to keep an unreadable file aside: a read is refused,
// a save fails and the file stays where it is, each naming the link, and nothing in the folder
// it leads to is read or changed. Links of the user's own and of root's are followed wherever
// they stand; a file is kept aside in the folder they lead to.
TEST_F(AtomicFileTest, ALinkAnotherUserMadeForAFolderIsFollowedNeitherToReadNorToWriteNorToKeepAside)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    const QString shared = path("shared");
    const QString guarded = path("guarded");
    ASSERT_TRUE(makeFolder(shared, 0777) && makeFolder(shared + QStringLiteral("/deep"), 0777));
    ASSERT_TRUE(makeFolder(guarded, 0700));
    const QString victim = guarded + QStringLiteral("/victim.conf");
    ASSERT_TRUE(plantFile(victim, "root's own", 0600, 0));
    ASSERT_TRUE(plantLink(guarded, shared + QStringLiteral("/proj"), kOtherUser));
    ASSERT_TRUE(plantLink(guarded, shared + QStringLiteral("/deep/sub"), kOtherUser));
    ASSERT_TRUE(plantLink(shared + QStringLiteral("/proj"), path("mine"), 0));
    ASSERT_TRUE(plantLink(QStringLiteral("../guarded"), shared + QStringLiteral("/ours"), 0));
    const struct
    {
        const char* path;
        const char* link; // the link named as not followed
    } refused[] = {
        {"shared/proj/victim.conf", "shared/proj"},
        {"shared/deep/sub/victim.conf", "shared/deep/sub"},
        {"shared/deep/sub/../guarded/victim.conf", "shared/deep/sub"},
        {"mine/victim.conf", "shared/proj"},
        {"shared/proj/new.conf", "shared/proj"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const QString file = path(QLatin1String(c.path));
        const QString says = QStringLiteral("%1 is a link that user 65534 made; it is not followed")
                                 .arg(path(QLatin1String(c.link)));
        const RegularFile::Result read = RegularFile::read(file, 64);
        EXPECT_EQ(read.status, RegularFile::Status::Failed);
        EXPECT_EQ(read.error, says);
        QString error;
        EXPECT_FALSE(writeFileAtomically(file, "through his link", &error));
        EXPECT_TRUE(error.contains(says)) << error.toStdString();
        EXPECT_EQ(keepUnreadableFile(file, &error), QString());
        EXPECT_EQ(error, QStringLiteral("%1 was left where it is: %2").arg(file, says));
        EXPECT_EQ(contents(victim), QByteArray("root's own"));
        EXPECT_EQ(permissions(victim), mode_t(0600));
        EXPECT_EQ(others(guarded, QStringLiteral("victim.conf")), QStringList());
    }
    // Root's own link for a folder is followed, to read and to write.
    const QString ours = path("shared/ours/victim.conf");
    EXPECT_EQ(RegularFile::read(ours, 64).bytes, QByteArray("root's own"));
    EXPECT_TRUE(writeFileAtomically(ours, "through ours"));
    EXPECT_EQ(contents(victim), QByteArray("through ours"));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/ours")).isSymLink());
    const QString aside = keepUnreadableFile(ours);
    EXPECT_TRUE(aside.startsWith(victim + QStringLiteral(".unreadable-"))) << aside.toStdString();
    EXPECT_EQ(contents(aside), QByteArray("through ours"));
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/ours")).isSymLink());
    // Another user's link at the name: the link is what goes aside, its target stays.
    ASSERT_TRUE(plantFile(victim, "root's own", 0600, 0));
    const QString planted = shared + QStringLiteral("/victim.conf");
    ASSERT_TRUE(plantLink(victim, planted, kOtherUser));
    const QString linkAside = keepUnreadableFile(planted);
    EXPECT_TRUE(linkAside.startsWith(planted + QStringLiteral(".unreadable-"))) << linkAside.toStdString();
    EXPECT_TRUE(QFileInfo(linkAside).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_EQ(contents(victim), QByteArray("root's own"));

    // A user who is not root follows his own links and root's, but not a third user's.
    if (const QString why = cannotRunAsAnotherUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString his = path("his");
    ASSERT_TRUE(makeFolder(his, 0755) &&
                ::chown(QFile::encodeName(his).constData(), kOtherUser, kOtherUser) == 0);
    ASSERT_TRUE(plantLink(his, shared + QStringLiteral("/his-own"), kOtherUser));
    ASSERT_TRUE(plantLink(his, shared + QStringLiteral("/a-third-users"), kYetAnotherUser));
    HelperRun run = runAsAnotherUser({QStringLiteral("save"), path("shared/his-own/his.ini"),
                                      QStringLiteral("his"), QStringLiteral("shared")});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(contents(his + QStringLiteral("/his.ini")), QByteArray("his"));
    run = runAsAnotherUser({QStringLiteral("save"), path("shared/a-third-users/planted.ini"),
                            QStringLiteral("his"), QStringLiteral("shared")});
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("is a link that user 65533 made")))
        << run.errorOutput.toStdString();
    EXPECT_FALSE(QFile::exists(his + QStringLiteral("/planted.ini")));
}

namespace {

// Gives `file` the further name `name` as user and group 65534 (setpriv, which needs root).
bool linkAsAnotherUser(const QString& file, const QString& name)
{
    return QProcess::execute(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral("ln"), file, name}) == 0;
}

} // namespace

// Another user who may write a file of the writer's may give it a further name where the
// writer saves (the kernel lets him link it). A file of more than one name lends nothing: a
// private save is the writer's alone, a shared one grants what a new file would, and the file
// under its other name stays as it was. The writer's file of one name keeps its permissions.
TEST_F(AtomicFileTest, AFileOfMoreThanOneNameLendsNothing)
{
    if (const QString why = cannotRunAsAnotherUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const UmaskScope mask(022);
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString shared = path("shared");
    ASSERT_TRUE(makeFolder(shared, 01777));
    const QString own = path("own.json");
    const struct
    {
        const char* what;
        const char* name;
        bool linked; // by the other user, to the writer's own 0666 file
        FileAccess access;
        mode_t saved;
    } cases[] = {
        {"his link to my file, private", "options.json", true, FileAccess::Private, 0600},
        {"his link to my file, shared", "area.cfg", true, FileAccess::Shared, 0644},
        {"my file of one name, private", "options.json", false, FileAccess::Private, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = shared + QLatin1Char('/') + QLatin1String(c.name);
        QFile::remove(name);
        QFile::remove(own);
        if (c.linked) {
            ASSERT_TRUE(plantFile(own, "my own", 0666, 0));
            ASSERT_TRUE(linkAsAnotherUser(own, name));
            ASSERT_EQ(statOf(name).st_nlink, nlink_t(2));
        } else {
            ASSERT_TRUE(plantFile(name, "my own", 0666, 0));
        }
        QString error;
        ASSERT_TRUE(writeFileAtomically(name, "my secret", &error, c.access)) << error.toStdString();
        const struct stat saved = statOf(name);
        EXPECT_EQ(saved.st_mode & 07777, c.saved) << std::oct << (saved.st_mode & 07777);
        EXPECT_EQ(saved.st_uid, 0u);
        EXPECT_EQ(saved.st_nlink, nlink_t(1));
        EXPECT_EQ(contents(name), QByteArray("my secret"));
        if (c.linked) {
            EXPECT_EQ(contents(own), QByteArray("my own"));
            EXPECT_EQ(permissions(own), mode_t(0666));
        }
    }
}

// The platform's own writers on a disk with no room left: each reports the failure and
// the file keeps what it held.
TEST(AtomicFileFullDisk, PlatformWritersReportAFullDiskAndKeepTheOldFile)
{
    FullFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString options = disk.filePath(QStringLiteral("options.json"));
    const QString setting = disk.filePath(QStringLiteral("setting.ini"));
    OptionStore store(options);
    ASSERT_TRUE(store.createKey(QStringLiteral("Software\\Tavisco\\Option")));
    ASSERT_TRUE(store.writeDWord(QStringLiteral("Software\\Tavisco\\Option"), QStringLiteral("Kept"), 1));
    ASSERT_TRUE(ProfileFile::write(setting, QStringLiteral("Setting"), QStringLiteral("Language"),
                                   QStringLiteral("English")));
    const QByteArray optionsBefore = contents(options);
    const QByteArray settingBefore = contents(setting);
    ASSERT_TRUE(disk.fill());

    EXPECT_FALSE(writeFileAtomically(disk.filePath(QStringLiteral("new.pro")), QByteArray(4096, 'x')));
    EXPECT_FALSE(QFile::exists(disk.filePath(QStringLiteral("new.pro"))));
    EXPECT_FALSE(store.writeString(QStringLiteral("Software\\Tavisco\\Option"), QStringLiteral("Long"),
                                   QString(4096, QLatin1Char('y'))));
    EXPECT_FALSE(store.valueExists(QStringLiteral("Software\\Tavisco\\Option"), QStringLiteral("Long")));
    EXPECT_EQ(contents(options), optionsBefore);
    EXPECT_FALSE(ProfileFile::write(setting, QStringLiteral("Setting"), QStringLiteral("Language"),
                                    QString(4096, QLatin1Char('z'))));
    EXPECT_EQ(contents(setting), settingBefore);
    EXPECT_EQ(others(disk.path(), QStringLiteral(".filler")).size(), 2) << "no temporary file is left";
}
