#include "SharedModule.h"
#include "ProgramDirectory.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProgramDirectory, IsTheFolderOfTheExecutable)
{
    EXPECT_EQ(programDirectory(), QFileInfo(QStringLiteral(CORE_HELPER)).absolutePath());
    EXPECT_FALSE(programDirectory().endsWith(QLatin1Char('/')));
}

TEST(SharedModule, ExportsResolveAndMissingOnesAreNull)
{
    QString error;
    auto module = SharedModule::loadFromProgramDirectory(QStringLiteral(CORE_TEST_MODULE), &error);
    ASSERT_TRUE(module) << error.toStdString();
    EXPECT_EQ(module->path(), programDirectory() + QStringLiteral("/" CORE_TEST_MODULE));

    const auto add = module->resolveFunction<int (*)(int, int)>("ledTestAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);

    EXPECT_EQ(module->resolve("_SetProgramStart@4"), nullptr);
    EXPECT_EQ(module->resolve("_SetProgramStart@4"), nullptr);
    EXPECT_EQ(module->missingExports(), QStringList{QStringLiteral("_SetProgramStart@4")});
}

TEST(SharedModule, LoadsOnlyByAbsolutePath)
{
    struct
    {
        bool fromProgramFolder;
        const char* name;
    } refused[] = {
        {false, CORE_TEST_MODULE},            // relative: would use the search path
        {true, "../tests/" CORE_TEST_MODULE}, // not a bare file name
        {true, ""},
        {true, "libnothing.so"}, // missing from the program folder
    };
    for (const auto& c : refused) {
        QString error;
        const auto module = c.fromProgramFolder
                                ? SharedModule::loadFromProgramDirectory(QString::fromUtf8(c.name), &error)
                                : SharedModule::load(QString::fromUtf8(c.name), &error);
        EXPECT_FALSE(module) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
