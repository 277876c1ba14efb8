#include "FileText.h"
#include "PelmarkConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    return readText(path).toUtf8();
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray kSettings = "[main]\nbShowCusorPosition=true\nadapterName=secret0\nsecret=hunter2\n";

} // namespace

// config.ini that the operator made a link of his own keeps working: read through it, and
// written through it.
TEST(ConfigLinks, TheUsersOwnLinkIsFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("kept/pelmark.ini"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("kept"))));
    ASSERT_TRUE(put(real, kSettings));
    const QString config = PelmarkConfig::filePath(dir.path());
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/pelmark.ini"), config));

    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    PelmarkConfig read = PelmarkConfig::read(config, &source);
    EXPECT_EQ(source, PelmarkConfig::Source::File);
    EXPECT_TRUE(read.showCursorPos);
    EXPECT_EQ(read.adapterName, QStringLiteral("secret0"));
    read.adapterName = QStringLiteral("eth2");
    ASSERT_TRUE(read.write(config));
    EXPECT_TRUE(QFileInfo(config).isSymLink());
    EXPECT_TRUE(contents(real).contains("adapterName=eth2"));
    EXPECT_TRUE(contents(real).contains("secret=hunter2")) << "keys of the file stay";
}

// Run as root in a folder another user can write, the program neither takes the settings
// from a file of root's that a planted config.ini link names, nor writes through it: the
// link is reported as unreadable, and the next save replaces it by a file of its own.
TEST(ConfigLinks, ALinkAnotherUserPlantedIsNeitherReadNorWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can only be made by root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString guarded = dir.filePath(QStringLiteral("guarded"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(guarded) && QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(guarded).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString victim = guarded + QStringLiteral("/victim.conf");
    const QString config = PelmarkConfig::filePath(shared);
    for (const QString& target : {victim, guarded + QStringLiteral("/new.conf")}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(put(victim, kSettings));
        QFile::remove(config);
        ASSERT_TRUE(QFile::link(target, config));
        ASSERT_EQ(::lchown(QFile::encodeName(config).constData(), 65534, 65534), 0);

        PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
        QString error;
        PelmarkConfig read = PelmarkConfig::read(config, &source, &error);
        EXPECT_EQ(source, PelmarkConfig::Source::Unreadable);
        EXPECT_TRUE(error.contains(QStringLiteral("is a link that user 65534 made"))) << error.toStdString();
        EXPECT_FALSE(read.showCursorPos);
        EXPECT_TRUE(read.adapterName.isEmpty());

        read.adapterName = QStringLiteral("eth2");
        ASSERT_TRUE(read.write(config, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(config).isSymLink());
        EXPECT_TRUE(contents(config).contains("adapterName=eth2"));
        EXPECT_FALSE(contents(config).contains("hunter2")) << "nothing of root's file is copied";
        EXPECT_EQ(contents(victim), kSettings);
        EXPECT_FALSE(QFile::exists(guarded + QStringLiteral("/new.conf")));
    }
}
