// The one-key backup's copies: what stands in a configuration file's place is never read
// beyond what its reader takes, and never holds the program.
#include "ConfigBackup.h"
#include "FaultInjection.h"
#include "FileModes.h"
#include "ProgramFile.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The three backed-up files of one version, each saying which it is.
bool writeConfiguration(const QString& folder, const QByteArray& version)
{
    for (const char* name : ConfigBackup::Files) {
        if (!writeBytes(folder + QLatin1String(name), QByteArray(name) + ' ' + version))
            return false;
    }
    return true;
}

// Which version of the configuration `folder` holds whole: empty when its three files are not
// of one version.
QByteArray configurationIn(const QString& folder)
{
    QByteArray version;
    for (const char* name : ConfigBackup::Files) {
        const QByteArray found = readBytes(folder + QLatin1String(name));
        const QByteArray prefix = QByteArray(name) + ' ';
        if (!found.startsWith(prefix) || (!version.isEmpty() && found.mid(prefix.size()) != version))
            return QByteArray();
        version = found.mid(prefix.size());
    }
    return version;
}

// What a program folder holds beside its Backup folder: what a cut-short backup left.
QStringList besideTheBackup(const QString& program)
{
    return QDir(program).entryList({QStringLiteral(".Backup*")},
                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A program folder holding the three files of version "new".
class ConfigBackupFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeConfiguration(m_program, "new"));
    }

    QTemporaryDir m_dir;
    const QString m_program = m_dir.path() + QLatin1Char('/');
    const QString m_backup = ConfigBackup::backupFolder(m_program);
};

} // namespace

// auto.pro (the second file copied) replaced by a FIFO, a device or a file larger than a
// program file: the backup fails at once with the file's name and why, and the Backup
// folder stays as it was (area.cfg, copied before, is not in it).
TEST(ConfigBackup, AFileItsReaderWouldRefuseFailsTheBackupAtOnce)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* says;
    } cases[] = {
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
        {"device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, "device"},
        {"too large", [](const QString& p) { return makeSparseFile(p, ProgramFile::MaxFileBytes + 1); },
         "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString program = folder.path() + QLatin1Char('/');
        ASSERT_TRUE(writeBytes(program + QStringLiteral("area.cfg"), "area"));
        ASSERT_TRUE(writeBytes(program + QStringLiteral("chl.cfg"), "chl"));
        ASSERT_TRUE(c.make(program + QStringLiteral("auto.pro")));
        const QString backup = ConfigBackup::backupFolder(program);
        ASSERT_TRUE(QDir().mkpath(backup));
        ASSERT_TRUE(writeBytes(backup + QStringLiteral("auto.pro"), "old program"));

        bool ok = true;
        QString error;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] {
            ok = ConfigBackup::backup(program, &error);
        })) << "the backup was held";
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QLatin1String("auto.pro"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        QFile copied(backup + QStringLiteral("auto.pro"));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), QByteArray("old program"));
        EXPECT_EQ(
            QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("auto.pro")});
        EXPECT_EQ(QDir(program).entryList({QStringLiteral(".Backup*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList())
            << "nothing is left beside it";
    }
}

// What the old Backup folder holds besides the three files stays in the new one, but its
// .rtf files (directly in it, in any case); sub-folders are kept whole, links as links.
TEST_F(ConfigBackupFolder, TheNewBackupKeepsWhatTheOldOneHeldButItsRichTextFiles)
{
    ASSERT_TRUE(QDir().mkpath(m_backup + QStringLiteral("notes.rtf.d")) &&
                QDir().mkpath(m_backup + QStringLiteral("sub")));
    ASSERT_TRUE(writeConfiguration(m_backup, "old"));
    ASSERT_TRUE(writeBytes(m_backup + QStringLiteral("net.cfg"), "net"));
    ASSERT_TRUE(writeBytes(m_backup + QStringLiteral("page.Rtf"), "{\\rtf1}"));
    ASSERT_TRUE(writeBytes(m_backup + QStringLiteral("sub/inner.rtf"), "{\\rtf1 inner}"));
    ASSERT_TRUE(QFile::link(QStringLiteral("net.cfg"), m_backup + QStringLiteral("link.cfg")));
    ASSERT_EQ(::chmod(QFile::encodeName(m_backup).constData(), 0750), 0);

    QString error;
    ASSERT_TRUE(ConfigBackup::backup(m_program, &error)) << error.toStdString();
    EXPECT_EQ(configurationIn(m_backup), QByteArray("new"));
    EXPECT_EQ(readBytes(m_backup + QStringLiteral("net.cfg")), QByteArray("net"));
    EXPECT_FALSE(QFile::exists(m_backup + QStringLiteral("page.Rtf")));
    EXPECT_EQ(readBytes(m_backup + QStringLiteral("sub/inner.rtf")), QByteArray("{\\rtf1 inner}"));
    EXPECT_TRUE(QFileInfo(m_backup + QStringLiteral("notes.rtf.d")).isDir());
    EXPECT_EQ(QFileInfo(m_backup + QStringLiteral("link.cfg")).symLinkTarget(),
              m_backup + QStringLiteral("net.cfg"));
    EXPECT_EQ(filePermissions(m_backup), mode_t(0750));
    EXPECT_EQ(besideTheBackup(m_program), QStringList());
    EXPECT_TRUE(ConfigBackup::restoreAvailable(m_program));
}

// A copy is never more open than the file it came from: auto.pro of the operator's alone is
// backed up for the operator alone, whatever its old copy allowed.
TEST_F(ConfigBackupFolder, ACopyGrantsNoMoreThanItsFile)
{
    const UmaskScope mask(022);
    ASSERT_TRUE(QDir().mkpath(m_backup) && writeConfiguration(m_backup, "old"));
    ASSERT_TRUE(setFilePermissions(m_program + QStringLiteral("auto.pro"), 0600));
    ASSERT_TRUE(setFilePermissions(m_program + QStringLiteral("chl.cfg"), 0640));
    ASSERT_TRUE(setFilePermissions(m_backup + QStringLiteral("auto.pro"), 0644));

    EXPECT_TRUE(ConfigBackup::backup(m_program));
    EXPECT_EQ(filePermissions(m_backup + QStringLiteral("auto.pro")), mode_t(0600));
    EXPECT_EQ(filePermissions(m_backup + QStringLiteral("chl.cfg")), mode_t(0640));
    EXPECT_EQ(filePermissions(m_backup + QStringLiteral("area.cfg")), mode_t(0644));
}

// A backup killed with SIGKILL before each of its calls that change a file or a folder in
// turn, and once run to its end: every time the restore finds a whole backup, the previous one
// or the new one (never a mix of both, never the three files without the others), and the
// next backup goes through and leaves nothing behind.
TEST_F(ConfigBackupFolder, AKillAtAnyMomentLeavesAWholeBackupThatRestoreFinds)
{
    const auto previousBackup = [&] {
        QDir(m_backup).removeRecursively();
        for (const QString& left : besideTheBackup(m_program))
            QDir(m_program + left).removeRecursively();
        return QDir().mkpath(m_backup + QStringLiteral("sub")) && writeConfiguration(m_backup, "old") &&
               writeBytes(m_backup + QStringLiteral("net.cfg"), "net") &&
               writeBytes(m_backup + QStringLiteral("sub/a.txt"), "kept") &&
               writeBytes(m_backup + QStringLiteral("notes.rtf"), "{\\rtf1}");
    };
    int keptOld = 0;
    int tookNew = 0;
    for (int call = 1;; ++call) {
        SCOPED_TRACE(call);
        ASSERT_LT(call, 200) << "a backup never ends";
        ASSERT_TRUE(previousBackup());
        const KilledRun run = runKilledBefore(QStringLiteral(BACKUP_HELPER), {m_program}, m_dir.path(), call);

        ASSERT_TRUE(ConfigBackup::restoreAvailable(m_program)) << run.output.toStdString();
        const QByteArray found = configurationIn(m_backup);
        EXPECT_TRUE(found == "old" || found == "new") << run.output.toStdString();
        keptOld += found == "old";
        tookNew += found == "new";
        EXPECT_EQ(readBytes(m_backup + QStringLiteral("net.cfg")), QByteArray("net"));
        EXPECT_EQ(readBytes(m_backup + QStringLiteral("sub/a.txt")), QByteArray("kept"));
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(found, QByteArray("new"));
            EXPECT_FALSE(QFile::exists(m_backup + QStringLiteral("notes.rtf")));
            EXPECT_EQ(besideTheBackup(m_program), QStringList());
            break;
        }
        QString error;
        ASSERT_TRUE(ConfigBackup::backup(m_program, &error)) << error.toStdString();
        EXPECT_EQ(configurationIn(m_backup), QByteArray("new"));
        EXPECT_EQ(readBytes(m_backup + QStringLiteral("sub/a.txt")), QByteArray("kept"));
        EXPECT_EQ(besideTheBackup(m_program), QStringList());
    }
    EXPECT_GT(keptOld, 5);
    EXPECT_GT(tookNew, 0);
}
