/*
 * Checks the path helpers: AppDirectoryOf keeps a path up to and including its last '/', and
 * GetFileNameFromPath keeps what follows the last '/' or '\\'. It also checks that the running
 * program's path lies inside the reported folder.
 */
#include "AppPaths.h"

#include <gtest/gtest.h>

TEST(AppPaths, ProgramFolderEndsInOneSeparator)
{
    EXPECT_EQ(AppDirectoryOf(QStringLiteral("/corvane")), QStringLiteral("/"));
    EXPECT_EQ(AppDirectoryOf(QStringLiteral("/opt/led/corvane")), QStringLiteral("/opt/led/"));
    EXPECT_TRUE(GetAppDirectory().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(GetExecutablePath().startsWith(GetAppDirectory()));
}

TEST(AppPaths, FileNameFromPath)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {{"/a/b/prog.pro", "prog.pro"},
                 {"C:\\led\\auto.pro", "auto.pro"},
                 {"plain", "plain"},
                 {"/a/b/", ""},
                 {"/a.b/c", "c"}};
    // A trailing separator gives an empty name, and a dot in a folder name does not cut the name.
    for (const auto& c : cases)
        EXPECT_EQ(GetFileNameFromPath(QLatin1String(c.path)), QLatin1String(c.name)) << c.path;
}
