// Which programs an external-program window starts, with no desktop to show them on: only
// a regular executable named by absolute path that no other user may change is considered,
// anything else is refused with its reason; without an X11 output window nothing starts and
// the reason is given once.
#include "ExternalProgram.h"
#include "HeadlessPlatform.h"
#include "PlaybackLogCapture.h"
#include "ShowTextDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRect kRect(0, 0, 64, 32);

using PlaybackLog = PlaybackLogCapture;

// Plays `path` in a new window in external-program mode; the window is returned.
std::unique_ptr<CShowTextDlg> play(const QString& path)
{
    std::unique_ptr<CShowTextDlg> window = CShowTextDlg::create(HeadlessPlatform::kParent, kRect);
    window->SetExternalProgramMode(true);
    window->SetProgram(path);
    window->SetEffect(kRect, WINDOWEFFECTBLOCK{});
    window->StartEffect();
    return window;
}

TEST(ExternalProgram, RefusesAllButARegularExecutableByAbsolutePath)
{
    HeadlessPlatform platform;
    PlaybackLog log;
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const struct
    {
        QString path;
        const char* reason;
    } rows[] = {
        {QStringLiteral("bin/program"), "not an absolute path"},
        {dir.filePath(QStringLiteral("missing")), "does not exist"},
        {dir.filePath(QStringLiteral("gone/program")), "gone does not exist"},
        {dir.path(), "not a regular file"},
        {notes, "not executable"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        PlaybackLog::lines().clear();
        std::unique_ptr<CShowTextDlg> window = play(row.path);
        ASSERT_NE(window->program(), nullptr);
        EXPECT_EQ(window->program()->processId(), 0);
        EXPECT_FALSE(window->program()->isSearching());
        ASSERT_EQ(PlaybackLog::lines().size(), 1);
        EXPECT_TRUE(PlaybackLog::lines().front().contains(QLatin1String(row.reason)))
            << PlaybackLog::lines().front().toStdString();
    }
    // An empty path starts nothing and says nothing.
    PlaybackLog::lines().clear();
    EXPECT_EQ(play(QString())->program()->processId(), 0);
    EXPECT_TRUE(PlaybackLog::lines().isEmpty());
}

TEST(ExternalProgram, WithoutAnX11OutputWindowNothingStartsAndWhyIsSaidOnce)
{
    HeadlessPlatform platform;
    PlaybackLog log;
    const QString executable = QCoreApplication::applicationFilePath();
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CShowTextDlg> window = play(executable);
        EXPECT_EQ(window->program()->processId(), 0);
        EXPECT_FALSE(window->program()->isSearching());
    }
    ASSERT_EQ(PlaybackLog::lines().size(), 1);
    EXPECT_TRUE(PlaybackLog::lines().front().contains(QLatin1String("stay empty")));
    EXPECT_TRUE(PlaybackLog::lines().front().contains(QLatin1String("no X11 window")));
}

constexpr uid_t kOtherUser = 65534; // nobody

bool makeProgram(const QString& path, mode_t mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0 && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool makeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Gives what stands at `path` (a link itself, not what it leads to) to `owner` (needs root).
bool giveTo(const QString& path, uid_t owner)
{
    return ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// Makes a script whose first line names `interpreter`.
bool makeScript(const QString& path, const QString& interpreter)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write("#!" + QFile::encodeName(interpreter) + " -e\n") > 0 && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// A program runs as the user the window runs as, root too: it is started only when no other
// user may change it, the folders it lies in up to the root, or a link on the way to it, nor the
// interpreter a script's first line names (nor that one's own). Each other one is refused by
// name, naming what another user may change, and nothing starts; the user's own programs, and
// root's, pass. A path through a link of /proc is looked at where the link leads, however long
// its text. (Placed after the test above: a program that passes reaches the desktop check, whose
// reason is said once a process.)
TEST(ExternalProgram, StartsOnlyAProgramThatNoOtherUserMayChange)
{
    HeadlessPlatform platform;
    PlaybackLog log;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool root = ::geteuid() == 0;
    const auto at = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    ASSERT_TRUE(makeProgram(at("own"), 0755));
    ASSERT_TRUE(makeProgram(at("group-writable"), 0775));
    ASSERT_TRUE(makeProgram(at("everyones"), 0777));
    ASSERT_TRUE(makeFolder(at("open/inner"), 0755) && makeFolder(at("open"), 0777));
    ASSERT_TRUE(makeProgram(at("open/inner/program"), 0755));
    ASSERT_TRUE(makeFolder(at("group"), 0775) && makeProgram(at("group/program"), 0755));
    // Another user may add entries to a sticky folder, but replace none of ours.
    ASSERT_TRUE(makeFolder(at("sticky"), 01777) && makeProgram(at("sticky/program"), 0755));
    ASSERT_TRUE(QFile::link(at("own"), at("own-link")));
    ASSERT_TRUE(QFile::link(at("open/inner"), at("own-folder-link")));
    ASSERT_TRUE(makeScript(at("system-script"), QStringLiteral("/bin/sh")));
    ASSERT_TRUE(makeScript(at("open-interpreter"), at("open/inner/program")));
    ASSERT_TRUE(makeScript(at("missing-interpreter"), at("none")));
    ASSERT_TRUE(makeScript(at("through-a-script"), at("open-interpreter")));
    // A working folder whose path is longer than a link's text was once taken to be.
    const QString working = at("open/inner/") + QString(250, QLatin1Char('w'));
    ASSERT_TRUE(makeFolder(working, 0755) && makeProgram(working + QStringLiteral("/program"), 0755));
    if (root) {
        ASSERT_TRUE(makeProgram(at("their-interpreter"), 0755) &&
                    giveTo(at("their-interpreter"), kOtherUser));
        ASSERT_TRUE(makeScript(at("their-script"), at("their-interpreter")));
        ASSERT_TRUE(makeProgram(at("sticky/theirs"), 0755) && giveTo(at("sticky/theirs"), kOtherUser));
        ASSERT_TRUE(makeFolder(at("their-folder"), 0755) && makeProgram(at("their-folder/program"), 0755));
        ASSERT_TRUE(giveTo(at("their-folder"), kOtherUser));
        ASSERT_TRUE(QFile::link(at("own"), at("their-link")) && giveTo(at("their-link"), kOtherUser));
        ASSERT_TRUE(QFile::link(dir.path(), at("their-folder-link")) &&
                    giveTo(at("their-folder-link"), kOtherUser));
    }
    const struct
    {
        QString path;
        const char* named; // what another user may change; none when the program passes
        const char* why;
        bool needsRoot; // only root can give a file to another user
    } rows[] = {
        {at("own"), nullptr, nullptr, false},
        {at("own-link"), nullptr, nullptr, false},
        {at("sticky/program"), nullptr, nullptr, false},
        {QStringLiteral("/usr/bin/env"), nullptr, nullptr, false},
        {at("group-writable"), "group-writable", "may be changed by its group", false},
        {at("everyones"), "everyones", "may be changed by every user", false},
        {at("open/inner/program"), "open", "may be changed by every user", false},
        {at("own-folder-link/program"), "open", "may be changed by every user", false},
        {at("group/program"), "group", "may be changed by its group", false},
        {at("sticky/theirs"), "sticky/theirs", "belongs to user 65534", true},
        {at("their-folder/program"), "their-folder", "belongs to user 65534", true},
        {at("their-link"), "their-link", "is a link that user 65534 made", true},
        {at("their-folder-link/own"), "their-folder-link", "is a link that user 65534 made", true},
        {at("system-script"), nullptr, nullptr, false},
        {at("open-interpreter"), "open", "its interpreter", false},
        {at("through-a-script"), "open", "may be changed by every user", false},
        {at("missing-interpreter"), "none", "does not exist", false},
        {at("their-script"), "their-interpreter", "belongs to user 65534", true},
        {QStringLiteral("/proc/self/cwd/program"), "open", "may be changed by every user", false},
    };
    struct WorkingFolder
    {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } restored;
    ASSERT_TRUE(QDir::setCurrent(working));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        if (row.needsRoot && !root)
            continue;
        PlaybackLog::lines().clear();
        std::unique_ptr<CShowTextDlg> window = play(row.path);
        EXPECT_EQ(window->program()->processId(), 0);
        EXPECT_FALSE(window->program()->isSearching());
        const QStringList refused = PlaybackLog::lines().filter(QStringLiteral(" refused: "));
        if (!row.named) {
            EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(refused.size(), 1) << PlaybackLog::lines().join(QLatin1Char('\n')).toStdString();
        const QString& line = refused.front();
        EXPECT_TRUE(line.contains(row.path)) << line.toStdString();
        EXPECT_TRUE(line.contains(dir.filePath(QLatin1String(row.named)) + QLatin1Char(' ')))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(row.why))) << line.toStdString();
    }
}

} // namespace
