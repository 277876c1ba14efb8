#pragma once

#include "ProgramRecords.h"
#include "WindowAttribute.h"

#include <QString>

#include <cstdint>
#include <vector>

// Fills the window-attribute record that tells the playback library how to play one item
// of a window, by the item's kind. Only the fields of that kind are written: the rest keep
// what an earlier item of the same worker left there. Any thread; the fonts and pictures
// made here go to the receiver of the record.

// Which of a worker's two playback controls plays an item, and how it is started.
struct ItemPlan
{
    enum class Player
    {
        None,
        Video,
        Text
    };
    enum class Start
    {
        Play,
        PreviewTV
    };

    Player player = Player::None;
    Start start = Start::Play;
    // The text kinds wait this long between filling the record and starting the player (ms).
    int delayMs = 0;
    // Video files: the volume handed to the video control after Play.
    bool setVolume = false;
    long volume = 0;
    // Video input: the two capture devices.
    int firstDevice = 0;
    int secondDevice = 0;
    // The fonts and bitmaps made for this item and put in the record.
    std::vector<std::uint32_t> madeObjects;
};

constexpr int kTextDelayMs = 500;
constexpr int kEffectFileSpeed = 60;
constexpr int kClockRefresh = 500;

// `firstItem` is the window's first item (kind 10 shows the part of the program's window
// that it gives).
ItemPlan fillItemAttribute(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
                           const PLAYITEMINFO& firstItem);

// A window's only item has no next item to give way to: a static display keeps standing
// instead of ending after its stay and being played again, blank in between (its stay 0).
void keepSoleStaticItem(WINDOWATTRIBUTE& record);

// Insert play: an effect file (".eff" in any case) plays in the text control; any other
// file plays nothing (Player::None) and leaves the record as it was.
ItemPlan fillInsertAttribute(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const QString& file);

// The text of the text kinds: the first line of `textFile` in the 8-bit code page when
// `fromFile` is set (empty when it is not a regular file or cannot be read), else `text`.
QString itemText(bool fromFile, const QString& text, const QString& textFile);
