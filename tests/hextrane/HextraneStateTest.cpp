/*
 * Tests HextraneState, which keeps what the sending calls were told so it can be read back. Each
 * test builds one from a program folder path, drives it through setters and actions, and reads the
 * result through getters or a Snapshot copy. Only the area test points the folder at a real
 * temporary directory, where updateAreaRect reads area.cfg; the other tests use a path that holds
 * no files.
 */
#include "HextraneState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Truncation replaces any earlier content, so the 3-byte rewrite in the area test leaves nothing
// of the longer file written before it.
void writeFile(const QString& path, std::initializer_list<std::uint8_t> bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    for (std::uint8_t b : bytes)
        out.put(static_cast<char>(b));
}

TEST(HextraneState, StartsIdleInVideoCardMode)
{
    // A folder that does not exist is enough here, because nothing in this test reads a file.
    HextraneState state("/nonexistent");
    const HextraneState::Snapshot s = state.snapshot();
    EXPECT_EQ(state.sendMode(), 0);
    EXPECT_FALSE(state.netIsSending());
    EXPECT_EQ(state.netSendFrameRate(), 0);
    EXPECT_FALSE(s.programStarted);
    EXPECT_EQ(state.recordFrameCount(), 0);
    EXPECT_FALSE(s.areaLoaded);
    // No USB card is ever connected (0 would mean connected), and there is no wizard to finish.
    EXPECT_NE(state.testUsbConnect(), 0);
    EXPECT_EQ(state.wizard1(), 0);
}

TEST(HextraneState, SendingStateIsReadBack)
{
    HextraneState state("/nonexistent");
    state.setSendMode(1);
    EXPECT_EQ(state.sendMode(), 1);

    // Starting a network send reports the nominal rate, and stopping brings the rate back to 0, so
    // a zero rate goes with not sending.
    state.startNetSend();
    EXPECT_TRUE(state.netIsSending());
    EXPECT_EQ(state.netSendFrameRate(), HextraneState::kNominalFrameRate);
    EXPECT_GT(state.netSendFrameRate(), 0);

    state.stopNetSend();
    EXPECT_FALSE(state.netIsSending());
    EXPECT_EQ(state.netSendFrameRate(), 0);

    state.setSendMode(0);
    EXPECT_EQ(state.sendMode(), 0);
}

TEST(HextraneState, FlagsAndSettingsAreKept)
{
    HextraneState state("/nonexistent");
    state.setProgramStart(1);
    EXPECT_TRUE(state.snapshot().programStarted);
    state.setProgramStart(0);
    EXPECT_FALSE(state.snapshot().programStarted);

    state.setInteractiveFrame(2);
    state.setInteractiveMode(1);
    // The value passed to copyChlList is what the snapshot shows as doubleScreenMode.
    state.copyChlList(1);
    state.setNoSingleMode(3);
    state.showDmxWriteDlg(20);
    // closeUsbPort and saveData are only counted, and saveData also keeps its last argument.
    state.closeUsbPort();
    state.saveData(1);
    const HextraneState::Snapshot s = state.snapshot();
    EXPECT_EQ(s.interactiveFrame, 2);
    EXPECT_TRUE(s.interactiveMode);
    EXPECT_EQ(s.doubleScreenMode, 1);
    EXPECT_EQ(s.noSingleMode, 3);
    EXPECT_EQ(s.dmxChipCode, 20);
    EXPECT_EQ(s.closeUsbPortCalls, 1);
    EXPECT_EQ(s.saveDataCalls, 1);
    EXPECT_EQ(s.lastSaveDataArgument, 1);
}

TEST(HextraneState, RecordingCountsOnlyFramesSentWhileItRuns)
{
    HextraneState state("/nonexistent");
    // Every sendOneFrame adds to oneColourFrames, so the four calls below give 4 there while the
    // recording sees only the middle two.
    state.sendOneFrame(0x0000FF); // before recording: not counted
    state.startRecord();
    state.sendOneFrame(0x00FF00);
    state.sendOneFrame(0xFF0000);
    EXPECT_EQ(state.recordFrameCount(), 2);
    state.stopRecord();
    state.sendOneFrame(0xFFFFFF);
    EXPECT_EQ(state.recordFrameCount(), 2); // the count stays readable after the stop

    const HextraneState::Snapshot s = state.snapshot();
    EXPECT_EQ(s.oneColourFrames, 4);
    EXPECT_EQ(s.lastFrameColour, 0xFFFFFFu);

    state.startRecord(); // a new recording counts from zero
    EXPECT_EQ(state.recordFrameCount(), 0);
}

TEST(HextraneState, UpdateAreaRectReadsTheProgramFolderAndKeepsTheLastGoodArea)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is read at each updateAreaRect call, not at construction: area.cfg is written
    // only after the state exists and is still found.
    HextraneState state(folder.path().toStdString());
    const QString path = folder.filePath("area.cfg");

    // No file yet: refused, nothing loaded.
    EXPECT_FALSE(state.updateAreaRect().ok);
    EXPECT_FALSE(state.snapshot().areaLoaded);
    EXPECT_FALSE(state.snapshot().lastAreaError.empty());

    // Fields are little-endian: the screen rectangle as four ints, a page count, then for each
    // page a UTF-16 name followed by left, top, width and height; 0x40 gives right 64 and 0x10
    // gives width 16.
    writeFile(path, {
                        0x00, 0x00, 0x00, 0x00, // left 0
                        0x00, 0x00, 0x00, 0x00, // top 0
                        0x40, 0x00, 0x00, 0x00, // right 64
                        0x20, 0x00, 0x00, 0x00, // bottom 32
                        0x01, 0x00, 0x00, 0x00, // page count 1
                        0xFF, 0xFE, 0xFF,       // UTF-16 string tag and marker
                        0x01,                   // length 1
                        0x41, 0x00,             // "A"
                        0x02, 0x00, 0x00, 0x00, // left 2
                        0x03, 0x00, 0x00, 0x00, // top 3
                        0x10, 0x00, 0x00, 0x00, // width 16
                        0x08, 0x00, 0x00, 0x00, // height 8
                    });
    ASSERT_TRUE(state.updateAreaRect().ok);
    HextraneState::Snapshot s = state.snapshot();
    ASSERT_TRUE(s.areaLoaded);
    EXPECT_TRUE(s.lastAreaError.empty());
    EXPECT_EQ(s.area.screen.right, 64);
    ASSERT_EQ(s.area.pages.size(), 1u);
    EXPECT_EQ(s.area.pages[0].name, u"A");
    EXPECT_EQ(s.area.pages[0].left, 2);
    EXPECT_EQ(s.area.pages[0].width, 16);

    // A file cut short is refused and the area read before stays.
    writeFile(path, {0x00, 0x00, 0x00});
    // Three bytes cannot fill even the first 4-byte field. The refusal names the header, and the
    // area loaded before is kept, areaLoaded flag included.
    EXPECT_FALSE(state.updateAreaRect().ok);
    s = state.snapshot();
    EXPECT_TRUE(s.areaLoaded);
    EXPECT_NE(s.lastAreaError.find("header"), std::string::npos);
    ASSERT_EQ(s.area.pages.size(), 1u);
    EXPECT_EQ(s.area.pages[0].name, u"A");
}

} // namespace
