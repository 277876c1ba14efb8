/*
 * Shared base for the channel test dialogs. It creates the zone list and the channel edit, and
 * fills the list with one entry per zone in the host's test state. It also offers static lookups
 * that check the zone and channel indices before indexing into the layout.
 */
#include "ChannelTestDialog.h"

#include "LedTestHost.h"
#include "Localize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <climits>

ChannelTestDialog::ChannelTestDialog(LedTestHost& host, int dialogId, QWidget* parent)
    : LedTestDialog(host, dialogId, parent)
{
    m_zone = new QComboBox(this);
    setControlId(m_zone, IDC_ZONE);
    m_channel = addNumber(IDC_CHANNEL, 0, INT_MAX, 1);
}

void ChannelTestDialog::InitZoneList()
{
    // Runs on every opening. A list that is already filled keeps its entries and the operator's
    // selection.
    if (m_zone->count() > 0)
        return;
    const int zones = int(host().testState().m_vecZones.size());
    for (int i = 1; i <= zones; ++i)
        m_zone->addItem(QString::number(i));
    if (zones > 0)
        m_zone->setCurrentIndex(0);
}

const std::vector<POINT>* ChannelTestDialog::lampsOf(const TESTSTATE& test, int zone, int channel)
{
    if (zone < 0 || zone >= int(test.m_vecZones.size()))
        return nullptr;
    const std::vector<CHANNELINFO>& channels = test.m_vecZones[std::size_t(zone)].vecChannels;
    if (channel < 0 || channel >= int(channels.size()))
        return nullptr;
    return &channels[std::size_t(channel)].vecPoints;
}

int ChannelTestDialog::firstLamp(const std::vector<POINT>& lamps, int fallback)
{
    for (std::size_t i = 0; i < lamps.size(); ++i)
        if (lamps[i].x != 0 || lamps[i].y != 0)
            return int(i);
    return fallback;
}

void ChannelTestDialog::placeZoneAndChannel(QGridLayout* layout)
{
    layout->addWidget(addLabel(IDC_ZONE_LABEL, QStringLiteral("区域号：")), 0, 0);
    layout->addWidget(m_zone, 0, 1);
    layout->addWidget(addLabel(IDC_CHANNEL_LABEL, QStringLiteral("通道号：")), 0, 2);
    layout->addWidget(m_channel, 0, 3);
}

int ChannelTestDialog::zone() const
{
    // The combo index is 0-based, and -1 while the list is empty.
    return m_zone->currentIndex();
}

int ChannelTestDialog::channel() const
{
    return m_channel->value();
}

void ChannelTestDialog::setChannel(int value)
{
    setSilently(m_channel, value);
}
