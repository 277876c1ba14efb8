#pragma once

#include "LedTestDialog.h"

#include <vector>

class QComboBox;
struct CHANNELINFO;
struct POINT;
struct TESTSTATE;

// The common ground of the channel tests: the zone list (zones "1".."n" of the frame's chl.cfg)
// and the channel edit (from 1 on screen; the channel order test writes its 0-based index).
class ChannelTestDialog : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDC_ZONE = 1513,
        IDC_CHANNEL = 1514,
        IDC_ZONE_LABEL = 2001, // labels the templates leave without ids
        IDC_CHANNEL_LABEL = 2002,
    };

    // Fills an empty zone list with the zones of the layout and selects the first.
    void InitZoneList();

    // The lamps of channel `channel` (0-based) of zone `zone`, or null when there is none.
    static const std::vector<POINT>* lampsOf(const TESTSTATE& test, int zone, int channel);
    // The index of the first lamp that is not a missing one (0, 0), or `fallback` when all are.
    static int firstLamp(const std::vector<POINT>& lamps, int fallback);

protected:
    ChannelTestDialog(LedTestHost& host, int dialogId, QWidget* parent);

    // The zone list and the channel edit with their labels, on the layout's first row.
    void placeZoneAndChannel(QGridLayout* layout);
    int zone() const;
    // The channel edit's value, 1-based.
    int channel() const;
    void setChannel(int value);

    QComboBox* m_zone = nullptr;
    QSpinBox* m_channel = nullptr;
};
