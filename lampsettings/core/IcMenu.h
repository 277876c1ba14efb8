#pragma once

#include <QString>

#include <vector>

// The driver-chip menu of the lamp model editor: one submenu per chip maker, each item
// with its command id and the IC it selects. A written table; any thread.
namespace IcMenu {

struct Item
{
    const char* label;
    int commandId;
    const char* icName; // the IC the item selects (may differ from the label)
};

struct Maker
{
    QString title;
    std::vector<Item> items;
};

const std::vector<Maker>& makers();

} // namespace IcMenu
