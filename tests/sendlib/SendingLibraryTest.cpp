// The main program's binding of the sending library, against the stand-in as built, a
// library that lacks one export, and no library at all.

#include "SendingLibrary.h"
#include "LibraryFolder.h"
#include "SharedModule.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <elf.h>

namespace {

using F = SendingLibrary::Function;

// decoratedName gives the stdcall-style name: an underscore, the function name, then '@' and the
// argument bytes (4 for one 32-bit argument, 0 for none). exportName strips both parts, leaving
// the plain name the library exports.
TEST(SendingLibraryNames, DecoratedNamesMapToThePlainExports)
{
    struct Case
    {
        F function;
        const char* decorated;
        const char* plain;
    };
    const Case cases[] = {
        {F::SetProgramStart, "_SetProgramStart@4", "SetProgramStart"},
        {F::UpdateAreaRect, "_UpdateAreaRect@0", "UpdateAreaRect"},
        {F::StartNetSend, "_StartNetSend@0", "StartNetSend"},
        {F::GetSendMode, "_GetSendMode@0", "GetSendMode"},
        {F::SendOneFrame, "_SendOneFrame@4", "SendOneFrame"},
        {F::SaveData, "_SaveData@4", "SaveData"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SendingLibrary::decoratedName(c.function), c.decorated);
        EXPECT_EQ(SendingLibrary::exportName(c.decorated), c.plain);
    }
}

// Loads the library at LibraryFolder::standInPath() for each test and points HEXTRANE_TRACE at a
// file in a scratch folder. The library writes one line there for each call, and the tests read
// those lines back.
class SendingLibraryWithStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed load stops the test and shows the loader's error text.
        ASSERT_NE(m_library, nullptr) << m_error.toStdString();
        ::setenv("HEXTRANE_TRACE", m_trace.toLocal8Bit().constData(), 1);
    }
    void TearDown() override { ::unsetenv("HEXTRANE_TRACE"); }

    // Declared before m_library because load() writes into it, and members are initialised in
    // declaration order.
    QString m_error;
    std::unique_ptr<SharedModule> m_library = SharedModule::load(LibraryFolder::standInPath(), &m_error);
    // Declared before m_trace, which is built from it, for the same reason.
    LibraryFolder m_scratch{QString()};
    QString m_trace = m_scratch.filePath("trace.txt");
};

TEST_F(SendingLibraryWithStandIn, BindsAllThirtyAndEveryCallReachesTheLibrary)
{
    SendingLibrary sending;
    // bind reports success and missingExports lists nothing, so all thirty exports were resolved.
    ASSERT_TRUE(sending.bind(m_library.get()));
    EXPECT_TRUE(sending.missingExports().isEmpty()) << sending.missingExports().join(' ').toStdString();

    sending.TestUSBConnect();
    sending.ShowHardwareSetDlg();
    sending.SetSendMode(1);
    sending.ShowSetBrightnessDlg();
    sending.ShowSendSetDlg();
    // GetSendMode answers the 1 set by SetSendMode above, so state set through one export is read
    // back through another.
    EXPECT_EQ(sending.GetSendMode(), 1);
    sending.StartNetSend();
    // After StartNetSend, the library reports that it is sending and gives a positive frame rate.
    EXPECT_EQ(sending.GetNetIsSending(), 1);
    EXPECT_GT(sending.GetNetSendFrameRate(), 0);
    sending.StopNetSend();
    sending.UpdateAreaRect();
    sending.ShowReportDlg();
    sending.ShowReadWriteAddDlg();
    sending.ShowHardwareUpdateDlg();
    sending.ShowDmxCheckDlg();
    sending.ShowDmxConsole();
    sending.SendInfoToUSB();
    sending.ShowDMXWriteDlg(20);
    sending.SetProgramStart(1);
    sending.StartRecord();
    // The trace records this argument as 0x followed by eight hex digits, 0x000000FF here.
    sending.SendOneFrame(0x000000FFu);
    sending.StopRecord();
    // One frame was sent between StartRecord and StopRecord, so the count is 1.
    EXPECT_EQ(sending.GetRecordFrameCount(), 1);
    sending.SetNoSingelMode(2);
    sending.CopyChlList(1);
    EXPECT_EQ(sending.Wizard1(), 0);
    sending.SetInteractiveFrame(3);
    sending.SetInteractiveMode(1);
    sending.CloseUsbPort();
    sending.SaveData(1);

    // Function and argument of each line, in call order: the binding passed each call to
    // the export of the same name with its argument.
    std::vector<std::string> calls;
    // Each trace line holds the function name, a tab, the argument ('-' when there is none), and
    // more fields after a second tab. Only the part before the second tab is kept. If a line has a
    // single tab, find gives npos and the whole line is kept.
    for (const std::string& line : readLines(m_trace)) {
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        calls.push_back(line.substr(0, second));
    }
    const std::vector<std::string> expected = {
        "TestUSBConnect\t-",        "ShowHardwareSetDlg\t-",
        "SetSendMode\t1",           "ShowSetBrightnessDlg\t-",
        "ShowSendSetDlg\t-",        "GetSendMode\t-",
        "StartNetSend\t-",          "GetNetIsSending\t-",
        "GetNetSendFrameRate\t-",   "StopNetSend\t-",
        "UpdateAreaRect\t-",        "ShowReportDlg\t-",
        "ShowReadWriteAddDlg\t-",   "ShowHardwareUpdateDlg\t-",
        "ShowDmxCheckDlg\t-",       "ShowDmxConsole\t-",
        "SendInfoToUSB\t-",         "ShowDMXWriteDlg\t20",
        "SetProgramStart\t1",       "StartRecord\t-",
        "SendOneFrame\t0x000000FF", "StopRecord\t-",
        "GetRecordFrameCount\t-",   "SetNoSingelMode\t2",
        "CopyChlList\t1",           "Wizard1\t-",
        "SetInteractiveFrame\t3",   "SetInteractiveMode\t1",
        "CloseUsbPort\t-",          "SaveData\t1",
    };
    // Comparing the whole vector checks the count, names, arguments and order at once.
    EXPECT_EQ(calls, expected);
}

// The partial library exports everything except GetSendMode and answers with values of its own (0,
// 77, 5, 1), which differ from the binding's failure values.
TEST(SendingLibraryPartial, AMissingExportIsNeverCalledAndAnswersItsFailureValue)
{
    QString error;
    const std::unique_ptr<SharedModule> library =
        SharedModule::load(QStringLiteral(LED_PARTIAL_LIBRARY), &error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    SendingLibrary sending;
    // Only the missing function is marked unbound; every other export stays usable.
    ASSERT_TRUE(sending.bind(library.get())); // a missing export does not fail the binding
    EXPECT_EQ(sending.missingExports(), QStringList{"GetSendMode"});
    EXPECT_FALSE(sending.isBound(F::GetSendMode));
    EXPECT_TRUE(sending.isBound(F::SetProgramStart));

    // The unbound function is never called and answers kNoSendMode.
    EXPECT_EQ(sending.GetSendMode(), SendingLibrary::kNoSendMode);
    // The library's own answers still come through.
    EXPECT_EQ(sending.TestUSBConnect(), 0);
    EXPECT_EQ(sending.GetNetSendFrameRate(), 77);
    EXPECT_EQ(sending.GetRecordFrameCount(), 5);
    EXPECT_EQ(sending.Wizard1(), 1);
}

TEST(SendingLibraryMissing, WithoutALibraryBindingFailsAndEveryCallIsHarmless)
{
    // A program folder without the library: nothing loads, and the binding fails.
    const LibraryFolder emptyFolder{QString()};
    ASSERT_TRUE(emptyFolder.isValid());
    // Loaded without an error string: the file does not exist, so the result is nullptr.
    const std::unique_ptr<SharedModule> library = SharedModule::load(emptyFolder.filePath("libHextrane.so"));
    ASSERT_EQ(library, nullptr);

    SendingLibrary sending;
    // bind(nullptr) fails, isLoaded stays false and missingExports is empty.
    EXPECT_FALSE(sending.bind(library.get()));
    EXPECT_FALSE(sending.isLoaded());
    EXPECT_TRUE(sending.missingExports().isEmpty());

    struct Result
    {
        const char* name;
        int got;
        int failure;
    };
    // Each call is made while the array is built, before any check; got and failure are then
    // compared case by case.
    const Result results[] = {
        {"TestUSBConnect", sending.TestUSBConnect(), SendingLibrary::kNoUsbCard},
        {"GetSendMode", sending.GetSendMode(), SendingLibrary::kNoSendMode},
        {"GetNetIsSending", sending.GetNetIsSending(), 0},
        {"GetNetSendFrameRate", sending.GetNetSendFrameRate(), 0},
        {"GetRecordFrameCount", sending.GetRecordFrameCount(), 0},
        {"Wizard1", sending.Wizard1(), 0},
    };
    for (const Result& r : results)
        EXPECT_EQ(r.got, r.failure) << r.name;
    EXPECT_NE(SendingLibrary::kNoUsbCard, 0); // 0 would report a connected USB card

    // None of these may reach a null entry.
    sending.SetSendMode(1);
    // These void calls have no result to check; the test only requires that each one returns.
    sending.SetProgramStart(1);
    sending.SendOneFrame(0x00FFFFFFu);
    sending.UpdateAreaRect();
    sending.CloseUsbPort();
    sending.SaveData(1);
}

// Where the last loadable segment of a 64-bit library ends in its file, from its program headers;
// 0 when `library` holds none.
std::uint64_t loadedEnd(const QByteArray& library)
{
    Elf64_Ehdr header{};
    // Anything shorter than the 64-byte ELF64 header has no program headers to read, so it gives
    // 0.
    if (library.size() < int(sizeof header))
        return 0;
    std::memcpy(&header, library.constData(), sizeof header);
    std::uint64_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        // Program header i starts at e_phoff + i * sizeof(Elf64_Phdr) bytes into the file.
        std::memcpy(&segment, library.constData() + header.e_phoff + std::uint64_t(i) * sizeof segment,
                    sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// A copy of the stand-in cut short (as by head -c) is refused with its name and why before the
// loader maps it, which would fault on the first page past the file's end; cut after its last
// loadable segment, or whole, it loads.
TEST(SendingLibraryDamaged, ALibraryCutShortIsRefusedWithItsNameBeforeItIsLoaded)
{
    QFile standIn(LibraryFolder::standInPath());
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    const QByteArray whole = standIn.readAll();
    const std::uint64_t segmentsEnd = loadedEnd(whole);
    // Every fixed cut in the table, up to 32768, must fall before the end of the loaded segments,
    // or that cut would load.
    ASSERT_GT(segmentsEnd, 32768u) << "the stand-in is smaller than the cuts tried";
    // Each length is paired with words the error must contain. A cut of 63 is one byte short of
    // the header, a cut of 64 holds the header but not the program header table, and a cut inside
    // the first loadable segment names that segment.
    const struct
    {
        std::uint64_t length;
        const char* why;
    } refused[] = {
        {0, "is too short to be a library"},
        {63, "is too short to be a library"}, // one byte short of the ELF header
        {64, "its program header table"},
        {1024, "its loadable segment 1 "},
        {2048, "its loadable segment 1 "},
        {4096, "its loadable segment 1 "},
        {8192, "is cut short or damaged"},
        {16384, "is cut short or damaged"},
        {32768, "is cut short or damaged"},
        {segmentsEnd - 1, "is cut short or damaged"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.length);
        // Each cut is written into a folder of its own, under the file name the program loads.
        const LibraryFolder folder{QString()};
        const QString path = folder.filePath(QStringLiteral("libHextrane.so"));
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(int(c.length)));
        cut.close();
        QString error;
        EXPECT_EQ(SharedModule::load(path, &error), nullptr);
        // The error begins with the file's path and a space, so the message names the refused
        // file.
        EXPECT_TRUE(error.startsWith(path + QLatin1Char(' '))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
    }

    // A file cut exactly at the end of its last loadable segment still loads and binds every
    // export, just like the whole file.
    for (const std::uint64_t length : {segmentsEnd, std::uint64_t(whole.size())}) {
        SCOPED_TRACE(length);
        const LibraryFolder folder{QString()};
        const QString path = folder.filePath(QStringLiteral("libHextrane.so"));
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(int(length)));
        cut.close();
        QString error;
        const std::unique_ptr<SharedModule> library = SharedModule::load(path, &error);
        ASSERT_NE(library, nullptr) << error.toStdString();
        SendingLibrary sending;
        EXPECT_TRUE(sending.bind(library.get()));
        EXPECT_TRUE(sending.missingExports().isEmpty());
    }
}

} // namespace
