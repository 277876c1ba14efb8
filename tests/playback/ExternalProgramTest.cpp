// Which programs an external-program window starts, with no desktop to show them on: only
// a regular executable named by absolute path is considered, anything else is refused with
// its reason; without an X11 output window nothing starts and the reason is given once.
#include "ExternalProgram.h"
#include "HeadlessPlatform.h"
#include "PlaybackLogCapture.h"
#include "ShowTextDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
