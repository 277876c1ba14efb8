// What an external-program window starts, on a private X server (nothing starts without one):
// the very program checked, with the standard streams only. Another user who puts a folder of
// his in place of one on the way between the check and the start (to the program, or to the
// interpreter a script's first line names) never has his program run.
#include "ExternalProgram.h"
#include "FileText.h"
#include "PrivateXServer.h"
#include "ShowTextDlg.h"
#include "ThreadMessages.h"
#include "UniqueFd.h"
#include "WindowHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program that writes the descriptors it was started with to the file HELPER_DESCRIPTORS names.
const QString kDescriptorsProgram = QStringLiteral(CORE_HELPER);
const QRect kOutputArea(0, 0, 320, 240);
const QRect kProgramArea(10, 10, 200, 100);
constexpr uid_t kSwappingUser = 65534; // nobody

bool writeProgramFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

class ExternalProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!m_server.start(kOutputArea.size(), &why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_display = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_server.name());
        // The program inherits the environment: where it reports.
        qputenv("HELPER_DESCRIPTORS", QFile::encodeName(report()));
        m_output = WindowHost::create(kOutputArea.size());
        m_output->nativeWindow().publish(m_server.showColour(kOutputArea, 0x202020));
    }

    void TearDown() override
    {
        ExternalProgram::setCheckedHook({});
        if (m_output)
            m_output->close();
        qunsetenv("HELPER_DESCRIPTORS");
        qputenv("DISPLAY", m_display);
    }

    QString at(const QString& name) const { return m_dir.filePath(name); }
    QString report() const { return at(QStringLiteral("report")); }

    // Plays `program` in an external-program window until it has ended (it shows no window);
    // what it reported.
    QString play(const QString& program)
    {
        QFile::remove(report());
        std::unique_ptr<CShowTextDlg> window = CShowTextDlg::create(m_output->handle(), kProgramArea);
        window->SetExternalProgramMode(true);
        window->SetProgram(program);
        window->SetEffect(kProgramArea, WINDOWEFFECTBLOCK{});
        window->StartEffect();
        const ExternalProgram& started = *window->program();
        EXPECT_GT(started.processId(), 0) << "nothing was started";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Message message;
        while (started.isSearching() && std::chrono::steady_clock::now() < deadline)
            if (getMessage(message, std::chrono::milliseconds(20)) == GetResult::Message)
                dispatchMessage(message);
        EXPECT_FALSE(started.isSearching()) << "the program did not end";
        return readText(report());
    }

    // In place of the folder `name`, set aside, another user's with a script of his at `file`
    // that reports "swapped".
    ::testing::AssertionResult swapFolder(const QString& name, const QString& file)
    {
        const QString folder = at(name);
        if (!QDir(m_dir.path()).rename(name, name + QStringLiteral(".checked")) || !QDir().mkdir(folder) ||
            !writeProgramFile(folder + QLatin1Char('/') + file,
                              "#!/bin/sh\necho swapped > \"$HELPER_DESCRIPTORS\"\n"))
            return ::testing::AssertionFailure() << "cannot swap " << name.toStdString();
        // Only root can give them to him.
        if (::geteuid() == 0 &&
            (::chown(QFile::encodeName(folder).constData(), kSwappingUser, kSwappingUser) != 0 ||
             ::chown(QFile::encodeName(folder + QLatin1Char('/') + file).constData(), kSwappingUser,
                     kSwappingUser) != 0))
            return ::testing::AssertionFailure() << "cannot give " << name.toStdString() << " away";
        return ::testing::AssertionSuccess();
    }

    PrivateXServer m_server;
    QTemporaryDir m_dir;
    QByteArray m_display;
    std::shared_ptr<WindowHost> m_output;
};

// The playing process holds descriptors that a program would keep if it inherited them (its
// X connection, and a pipe opened to be inherited): the program gets none of them.
TEST_F(ExternalProgramStart, TheProgramHoldsTheStandardStreamsOnly)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd readEnd(ends[0]);
    const UniqueFd writeEnd(ends[1]);
    EXPECT_EQ(play(kDescriptorsProgram).toStdString(), "0 1 2");
}

TEST_F(ExternalProgramStart, WhatAnotherUserPutsOnTheWayAfterTheCheckNeverRuns)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("app")) &&
                QDir(m_dir.path()).mkpath(QStringLiteral("interpreter")));
    ASSERT_TRUE(QFile::copy(kDescriptorsProgram, at(QStringLiteral("app/program"))));
    // A copy of the system's shell, so that the interpreter's folder is the test's to swap.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), at(QStringLiteral("interpreter/sh"))));
    ASSERT_TRUE(writeProgramFile(at(QStringLiteral("app/script")),
                                 "#!" + QFile::encodeName(at(QStringLiteral("interpreter/sh"))) +
                                     "\necho checked > \"$HELPER_DESCRIPTORS\"\n"));
    const struct
    {
        const char* what;
        const char* program;
        const char* folder; // swapped between the check and the start
        const char* file;   // his in it
        const char* reported;
    } rows[] = {
        {"the program's folder", "app/program", "app", "program", "0 1 2"},
        {"the folder of a script's interpreter", "app/script", "interpreter", "sh", "checked\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = QLatin1String(row.folder);
        bool swapped = false;
        ExternalProgram::setCheckedHook([&] { swapped = swapFolder(folder, QLatin1String(row.file)); });
        EXPECT_EQ(play(at(QLatin1String(row.program))).toStdString(), row.reported);
        EXPECT_TRUE(swapped);
        // His folder away, the one checked back.
        ASSERT_TRUE(QDir(at(folder)).removeRecursively());
        ASSERT_TRUE(QDir(m_dir.path()).rename(folder + QStringLiteral(".checked"), folder));
    }
}

} // namespace
