// Programs started as the user the tests run as, checked and held: a script's first line is read
// as the kernel reads it, and what starts is the program and the interpreter checked, whatever
// their paths name by the start.
#include "TrustedProgram.h"
#include "ChildProcess.h"
#include "FileText.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kPlantingUser = 65534; // nobody

} // namespace

// What the kernel gave a script of each first line (its interpreter, and the one argument or
// none), found by starting such scripts on this system's kernel.
TEST(TrustedProgram, ReadsAScriptsFirstLineAsTheKernelDoes)
{
    const QByteArray sh = "/bin/sh";
    const QByteArray truncatedArgument = QByteArray(235, 'y'); // up to the 256th byte, not included
    const struct
    {
        const char* what;
        QByteArray head;
        const char* path; // none: the kernel starts no interpreter
        std::optional<QByteArray> argument;
    } rows[] = {
        {"plain", "#!" + sh + "\necho", "/bin/sh", std::nullopt},
        {"spaces and tabs around", "#! \t" + sh + "  -e  \nx", "/bin/sh", QByteArray("-e")},
        {"one argument, its spaces kept", "#!" + sh + " python3 -u\n", "/bin/sh", QByteArray("python3 -u")},
        {"arguments trimmed of spaces and tabs", "#!" + sh + " \t x \t \n", "/bin/sh", QByteArray("x")},
        {"a short file without an end of line", "#!" + sh, "/bin/sh", std::nullopt},
        {"a space before the file's end", "#!" + sh + " ", "/bin/sh", QByteArray("")},
        {"tabs before the file's end", "#!" + sh + "\t\t", "/bin/sh", QByteArray("")},
        {"a NUL ends the name", "#!" + sh + QByteArray("\0 -e\n", 5), "/bin/sh", std::nullopt},
        {"a NUL ends the argument", "#!" + sh + QByteArray(" a\0b\n", 5), "/bin/sh", QByteArray("a")},
        {"an argument cut at 256 bytes", "#!/tmp/shebang/args " + QByteArray(300, 'y'), "/tmp/shebang/args",
         truncatedArgument},
        {"a name that 256 bytes cut short", "#!/" + QByteArray(260, 'x'), nullptr, std::nullopt},
        {"no name", "#!   \n", nullptr, std::nullopt},
        {"no name at all", "#!\n", nullptr, std::nullopt},
        {"no #!", "# /bin/sh\n", nullptr, std::nullopt},
        {"a program",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7),
         nullptr, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<TrustedProgram::Interpreter> interpreter =
            TrustedProgram::interpreterOf(row.head);
        if (!row.path) {
            EXPECT_FALSE(interpreter) << interpreter->path.toStdString();
            continue;
        }
        ASSERT_TRUE(interpreter);
        EXPECT_EQ(interpreter->path, QByteArray(row.path));
        EXPECT_EQ(interpreter->argument, row.argument);
    }
}

namespace {

bool writeRunnable(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// Another user's folder with a script of his at `name`, which writes what it was started as
// ("swapped") to the file its last argument names; his when the tests run as root.
bool plantSwapped(const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder) ||
        !writeRunnable(folder + QLatin1Char('/') + name,
                       "#!/bin/sh\nfor last; do :; done\necho swapped > \"$last\"\n"))
        return false;
    if (::geteuid() != 0)
        return true;
    return ::chown(QFile::encodeName(folder).constData(), kPlantingUser, kPlantingUser) == 0 &&
           ::chown(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), kPlantingUser,
                   kPlantingUser) == 0;
}

} // namespace

// Between the check and the start another user puts a folder of his in place of one on the way
// (to the program, or to its interpreter): the files checked start all the same, his never.
TEST(TrustedProgram, StartsTheFilesCheckedWhateverTheirPathsNameByThen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("app")) && QDir(base).mkpath(QStringLiteral("interpreter")));
    // A copy of the system's shell, so that the interpreter's folder is the test's to swap.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), base + QStringLiteral("/interpreter/sh")));
    ASSERT_TRUE(writeRunnable(base + QStringLiteral("/app/run"),
                              "#!" + QFile::encodeName(base) + "/interpreter/sh\necho checked > \"$1\"\n"));
    const struct
    {
        const char* what;
        const char* swapped; // the folder swapped after the check
        const char* name;    // what stands in it
    } rows[] = {
        {"the program's folder", "app", "run"},
        {"the interpreter's folder", "interpreter", "sh"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString why;
        const std::optional<TrustedProgram> program =
            TrustedProgram::open(base + QStringLiteral("/app/run"), &why);
        ASSERT_TRUE(program) << why.toStdString();

        const QString folder = base + QLatin1Char('/') + QLatin1String(row.swapped);
        ASSERT_TRUE(QDir(base).rename(QLatin1String(row.swapped),
                                      QLatin1String(row.swapped) + QStringLiteral(".checked")));
        ASSERT_TRUE(plantSwapped(folder, QLatin1String(row.name)));

        const QString out = dir.filePath(QStringLiteral("out"));
        QString error;
        auto child = ChildProcess::start(program->image(), {out}, {}, &error);
        ASSERT_TRUE(child) << error.toStdString();
        ASSERT_TRUE(child->waitForExit(std::chrono::seconds(60)));
        EXPECT_EQ(child->exitCode(), 0);
        EXPECT_EQ(readText(out), QStringLiteral("checked\n"));

        // Put back for the next row.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir(base).rename(QLatin1String(row.swapped) + QStringLiteral(".checked"),
                                      QLatin1String(row.swapped)));
    }
}
