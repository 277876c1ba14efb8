/*
 * Tests that the program folder is the folder of the helper executable, that a module loaded from
 * it resolves exports and lists each name it failed to resolve, that loading refuses relative,
 * non-bare, empty or absent names with an error, and that the ELF library check refuses damaged
 * headers. For the header tests, the test module's bytes are read, one field of its ELF header or
 * first loadable program header is altered in memory, and the result is checked through a QBuffer,
 * so the file on disk stays as built.
 */
#include "SharedModule.h"
#include "ElfLibraryCheck.h"
#include "ProgramDirectory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <elf.h>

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
        // Picks loadFromProgramDirectory, which takes a bare file name, over load, which takes the
        // path as given.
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
        // Every refusal must also fill in the error text, not just return an empty module.
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

namespace {

// The test module's bytes with `change` made to its ELF header or its first loadable segment's
// program header.
QByteArray changedTestModule(const std::function<void(Elf64_Ehdr&, Elf64_Phdr&)>& change)
{
    QFile file(programDirectory() + QStringLiteral("/" CORE_TEST_MODULE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // The header is copied out instead of cast in place, so the fields are read without alignment
    // assumptions on the byte array.
    Elf64_Ehdr header{};
    std::memcpy(&header, bytes.constData(), sizeof header);
    std::uint64_t at = header.e_phoff;
    Elf64_Phdr segment{};
    // Stops at the first PT_LOAD entry, leaving `at` at that entry's offset in the file.
    for (int i = 0; i < header.e_phnum; ++i, at += sizeof segment) {
        std::memcpy(&segment, bytes.constData() + at, sizeof segment);
        if (segment.p_type == PT_LOAD)
            break;
    }
    change(header, segment);
    // `at` was computed from the unchanged e_phoff, so the segment is written back where it was
    // read even when the change moves e_phoff.
    std::memcpy(bytes.data() + at, &segment, sizeof segment);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

} // namespace

// What a damaged header says is checked against the file's size without reading past it or
// overflowing; a sound library, and one that maps nothing, pass to the loader.
TEST(ElfLibraryCheck, DamagedHeadersAreRefusedWithWhy)
{
    using Change = std::function<void(Elf64_Ehdr&, Elf64_Phdr&)>;
    const struct
    {
        const char* what;
        Change change;
        const char* why; // empty: accepted
    } cases[] = {
        {"as built", [](Elf64_Ehdr&, Elf64_Phdr&) {}, ""},
        {"no program headers", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_phnum = 0; }, ""},
        {"not ELF", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_ident[EI_MAG1] = 'X'; }, "is not an ELF library"},
        {"32-bit", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_ident[EI_CLASS] = ELFCLASS32; },
         "64-bit little-endian"},
        {"big-endian", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_ident[EI_DATA] = ELFDATA2MSB; },
         "64-bit little-endian"},
        {"entries of another size", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_phentsize = 32; },
         "are 32 bytes each"},
        {"table past the end", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_phoff = 1u << 30; },
         "program header table"},
        {"table offset that wraps", [](Elf64_Ehdr& h, Elf64_Phdr&) { h.e_phoff = ~std::uint64_t(0) - 8; },
         "program header table"},
        {"segment past the end", [](Elf64_Ehdr&, Elf64_Phdr& s) { s.p_filesz = 1u << 30; },
         "loadable segment"},
        {"segment that wraps",
         [](Elf64_Ehdr&, Elf64_Phdr& s) {
             // With p_offset at 2^64 - 101 and p_filesz 200, the end offset wraps to 99, which is
             // below the file size; the check must still refuse it.
             s.p_offset = ~std::uint64_t(0) - 100;
             s.p_filesz = 200;
         },
         "loadable segment"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = changedTestModule(c.change);
        ASSERT_FALSE(bytes.isEmpty());
        QBuffer library(&bytes);
        ASSERT_TRUE(library.open(QIODevice::ReadOnly));
        // An empty string means the check accepts the library; otherwise the text names the
        // reason, matched against `why` as a substring.
        const QString problem = ElfLibraryCheck::problem(library);
        if (*c.why == '\0')
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QLatin1String(c.why))) << c.what << ": " << problem.toStdString();
    }
}
