// The built library as the main program meets it: its exports, its trace and its
// reading of area.cfg from its own folder.

#include "LibraryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using VoidFn = void (*)();
using IntFn = int (*)();
using VoidIntFn = void (*)(int);
using VoidColourFn = void (*)(std::uint32_t);

// The thirty names the library must export. Each one is looked up by its plain name.
const char* const kExports[] = {
    "TestUSBConnect", "ShowHardwareSetDlg", "SetSendMode",         "ShowSetBrightnessDlg",  "ShowSendSetDlg",
    "GetSendMode",    "GetNetIsSending",    "GetNetSendFrameRate", "StartNetSend",          "StopNetSend",
    "UpdateAreaRect", "ShowReportDlg",      "ShowReadWriteAddDlg", "ShowHardwareUpdateDlg", "ShowDmxCheckDlg",
    "ShowDmxConsole", "SendInfoToUSB",      "ShowDMXWriteDlg",     "SetProgramStart",       "SendOneFrame",
    "StartRecord",    "StopRecord",         "GetRecordFrameCount", "SetNoSingelMode",       "CopyChlList",
    "Wizard1",        "SetInteractiveMode", "SetInteractiveFrame", "CloseUsbPort",          "SaveData",
};

class HextraneLibrary : public ::testing::Test
{
protected:
    // m_folder must be valid and open before any function is looked up in it.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_NE(m_folder.open(), nullptr);
        // The trace path is put in the environment before any export is called; nothing here
        // creates the file.
        m_trace = m_folder.filePath("trace.txt");
        ::setenv("HEXTRANE_TRACE", m_trace.toLocal8Bit().constData(), 1);
    }
    // Unsetting the variable keeps it from reaching later tests in the same process.
    void TearDown() override { ::unsetenv("HEXTRANE_TRACE"); }

    // Builds one expected trace line: function, argument, calling thread id and result, separated
    // by tabs, with "-" where there is none.
    std::string line(const std::string& function, const std::string& argument,
                     const std::string& result) const
    {
        return function + "\t" + argument + "\t" + std::to_string(currentThreadId()) + "\t" + result;
    }

    LibraryFolder m_folder;
    QString m_trace;
};

TEST_F(HextraneLibrary, ExportsTheThirtyFunctionsByTheirPlainNames)
{
    for (const char* name : kExports)
        EXPECT_NE(m_folder.function<VoidFn>(name), nullptr) << name;
    // A decorated form of the name must not resolve, so callers find only the plain names.
    EXPECT_EQ(m_folder.function<VoidFn>("_SetProgramStart@4"), nullptr);
}

TEST_F(HextraneLibrary, EachCallAppendsOneTraceLine)
{
    // Every call runs on this thread, so every expected line carries the same thread id.
    m_folder.function<VoidIntFn>("SetSendMode")(1);
    EXPECT_EQ(m_folder.function<IntFn>("GetSendMode")(), 1);
    m_folder.function<VoidFn>("StartNetSend")();
    EXPECT_EQ(m_folder.function<IntFn>("GetNetIsSending")(), 1);
    EXPECT_GT(m_folder.function<IntFn>("GetNetSendFrameRate")(), 0);
    m_folder.function<VoidIntFn>("SetProgramStart")(1);
    m_folder.function<VoidColourFn>("SendOneFrame")(0x00FF8000u);
    m_folder.function<VoidIntFn>("SetProgramStart")(0);
    m_folder.function<VoidFn>("CloseUsbPort")();
    m_folder.function<VoidIntFn>("SaveData")(1);

    // The colour argument is traced as 0x and eight hex digits, so 0x00FF8000 keeps its leading
    // zeros. The frame rate traces as 30, which also meets the > 0 check above.
    const std::vector<std::string> expected = {
        line("SetSendMode", "1", "-"),           line("GetSendMode", "-", "1"),
        line("StartNetSend", "-", "-"),          line("GetNetIsSending", "-", "1"),
        line("GetNetSendFrameRate", "-", "30"),  line("SetProgramStart", "1", "-"),
        line("SendOneFrame", "0x00FF8000", "-"), line("SetProgramStart", "0", "-"),
        line("CloseUsbPort", "-", "-"),          line("SaveData", "1", "-"),
    };
    EXPECT_EQ(readLines(m_trace), expected);
}

TEST_F(HextraneLibrary, NothingIsTracedWithoutTheVariable)
{
    ::unsetenv("HEXTRANE_TRACE");
    // Neither an unset variable nor an empty one may create the trace file.
    m_folder.function<VoidIntFn>("SetProgramStart")(1);
    ::setenv("HEXTRANE_TRACE", "", 1);
    m_folder.function<VoidIntFn>("SetProgramStart")(0);
    EXPECT_FALSE(QFile::exists(m_trace));
}

TEST_F(HextraneLibrary, UpdateAreaRectReadsAreaCfgBesideTheLibrary)
{
    auto update = m_folder.function<VoidFn>("UpdateAreaRect");
    // Each of the three calls traces one line: a refusal with the full path while no file exists,
    // the page count once the file is valid, and a refusal for the two-byte file.
    update(); // no area.cfg yet
    // The first page's empty name takes 4 bytes and the second's "B" takes 6, each followed by a
    // 16-byte rectangle.
    m_folder.writeFile("area.cfg", {
                                       0x00, 0x00, 0x00, 0x00, // left 0
                                       0x00, 0x00, 0x00, 0x00, // top 0
                                       0x40, 0x00, 0x00, 0x00, // right 64
                                       0x20, 0x00, 0x00, 0x00, // bottom 32
                                       0x02, 0x00, 0x00, 0x00, // page count 2
                                       0xFF, 0xFE, 0xFF, 0x00, // empty UTF-16 name
                                       0x00, 0x00, 0x00, 0x00, // left 0
                                       0x00, 0x00, 0x00, 0x00, // top 0
                                       0x20, 0x00, 0x00, 0x00, // width 32
                                       0x20, 0x00, 0x00, 0x00, // height 32
                                       0xFF, 0xFE, 0xFF, 0x01, // UTF-16 name, length 1
                                       0x42, 0x00,             // "B"
                                       0x20, 0x00, 0x00, 0x00, // left 32
                                       0x00, 0x00, 0x00, 0x00, // top 0
                                       0x20, 0x00, 0x00, 0x00, // width 32
                                       0x20, 0x00, 0x00, 0x00, // height 32
                                   });
    update();
    m_folder.writeFile("area.cfg", {0x01, 0x02});
    update();

    const std::vector<std::string> lines = readLines(m_trace);
    ASSERT_EQ(lines.size(), 3u);
    const std::string prefix = "UpdateAreaRect\t-\t" + std::to_string(currentThreadId()) + "\t";
    // rfind at position 0 checks only that the line starts with the prefix; any text after the
    // path is not checked.
    EXPECT_EQ(
        lines[0].rfind(prefix + "refused: cannot open " + m_folder.filePath("area.cfg").toStdString(), 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], prefix + "pages=2");
    // Two bytes are short of the 20-byte header; only the "refused: " start is checked.
    EXPECT_EQ(lines[2].rfind(prefix + "refused: ", 0), 0u) << lines[2];
}

// Four threads call 250 times each. If lines were written in pieces, they would interleave and
// break the pattern below.
TEST_F(HextraneLibrary, LinesStayWholeWhenSeveralThreadsCall)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 250;
    auto setProgramStart = m_folder.function<VoidIntFn>("SetProgramStart");
    std::set<std::string> threadIds;
    std::vector<std::thread> threads;
    // The threads share threadIds, so inserts take the mutex; the library calls run without it.
    std::mutex idsMutex;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            {
                std::lock_guard<std::mutex> lock(idsMutex);
                threadIds.insert(std::to_string(currentThreadId()));
            }
            // i % 2 alternates the argument between 0 and 1.
            for (int i = 0; i < kCalls; ++i)
                setProgramStart(i % 2);
        });
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> lines = readLines(m_trace);
    // No line may be lost: 4 × 250 = 1000.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kCalls));
    // A whole line has the function, a 0 or 1 argument, a numeric thread id and "-". The capture
    // is the thread id.
    const std::regex shape("SetProgramStart\t[01]\t([0-9]+)\t-");
    std::set<std::string> seen;
    for (const std::string& l : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(l, match, shape)) << l;
        seen.insert(match[1]);
    }
    // Every calling thread's id appears, and no other id does.
    EXPECT_EQ(seen, threadIds);
}

} // namespace
