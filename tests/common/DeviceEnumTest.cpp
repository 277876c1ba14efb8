// Capture-device lists through a fake provider, and against the system's device monitor.
#include "UnaidedDS.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

namespace {

class FakeProvider final : public DeviceProvider
{
public:
    bool reachable = true;
    std::vector<Device> video;
    std::vector<Device> audio;
    mutable std::vector<QString> opened;

    bool available() const override { return reachable; }
    std::vector<Device> devices(DeviceCategory category) const override
    {
        return category == DeviceCategory::VideoInput ? video : audio;
    }

    // A device that opens as a test picture named after its display name.
    Device device(int type, const char* friendly, const char* display)
    {
        const QString name = QString::fromUtf8(display);
        return Device{CDSDevice(type, QString::fromUtf8(friendly), name), [this, name] {
                          opened.push_back(name);
                          return GstSupport::makeElement("videotestsrc", name.toUtf8().constData());
                      }};
    }
};

class DeviceEnumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fake = std::make_shared<FakeProvider>();
        UnaidedDS::setProvider(m_fake);
    }
    void TearDown() override { UnaidedDS::setProvider(nullptr); }
    std::shared_ptr<FakeProvider> m_fake;
};

TEST_F(DeviceEnumTest, AppendsDevicesOfTheCategoryToTheListGiven)
{
    m_fake->video = {m_fake->device(CDSDevice::kAnalogVideo, "Capture Card", "/dev/video0"),
                     m_fake->device(CDSDevice::kOther, "摄像头", "/dev/video2")};
    m_fake->audio = {m_fake->device(CDSDevice::kAudioInput, "Line In", "hw:1")};

    QList<CDSDevice> list{CDSDevice(), CDSDevice(), CDSDevice()};
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(list), 1);
    ASSERT_EQ(list.size(), 5) << "three entries kept, two devices added";
    EXPECT_EQ(list[3].GetFriendlyName(), QStringLiteral("Capture Card"));
    EXPECT_EQ(list[3].GetDisplayName(), QStringLiteral("/dev/video0"));
    EXPECT_EQ(list[3].GetType(), 1);
    EXPECT_EQ(list[4].GetFriendlyName(), QStringLiteral("摄像头")) << "names keep every character";

    QList<CDSDevice> audio;
    ASSERT_EQ(UnaidedDS::EnumAudioInputDevices(audio), 1);
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].GetType(), 3);
}

TEST_F(DeviceEnumTest, UnreachableDeviceListGivesZeroAndAddsNothing)
{
    m_fake->reachable = false;
    m_fake->video = {m_fake->device(CDSDevice::kOther, "Cam", "/dev/video0")};
    QList<CDSDevice> list;
    EXPECT_EQ(UnaidedDS::EnumVideoInputDevices(list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(UnaidedDS::CreateDeviceFilter(DeviceCategory::VideoInput, QStringLiteral("Cam")), nullptr);
}

TEST_F(DeviceEnumTest, OpensTheFirstDeviceWhoseNameMatchesExactly)
{
    m_fake->video = {m_fake->device(CDSDevice::kOther, "Card", "first"),
                     m_fake->device(CDSDevice::kOther, "Card", "second"),
                     m_fake->device(CDSDevice::kOther, "Camera", "third")};
    QList<CDSDevice> list;
    UnaidedDS::EnumVideoInputDevices(list);
    ASSERT_EQ(list.size(), 3) << "two devices of one name are both listed";

    GstElementPtr element = UnaidedDS::CreateDeviceFilter(DeviceCategory::VideoInput, QStringLiteral("Card"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(m_fake->opened, std::vector<QString>{QStringLiteral("first")});
    EXPECT_FALSE(g_object_is_floating(element.get())) << "the caller owns a plain reference";

    EXPECT_EQ(UnaidedDS::CreateDeviceFilter(DeviceCategory::VideoInput, QStringLiteral("card")), nullptr)
        << "names compare case-sensitively";
    EXPECT_EQ(UnaidedDS::CreateDeviceFilter(DeviceCategory::AudioInput, QStringLiteral("Card")), nullptr)
        << "only devices of the category";
}

TEST(SystemDevices, ListsWhatTheMonitorHasInAStableOrder)
{
    UnaidedDS::setProvider(nullptr);
    QList<CDSDevice> first;
    QList<CDSDevice> second;
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(first), 1);
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(second), 1);
    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].GetFriendlyName(), second[i].GetFriendlyName());
        if (i > 0) {
            EXPECT_LE(QString::compare(first[i - 1].GetFriendlyName(), first[i].GetFriendlyName()), 0);
        }
    }
    QList<CDSDevice> audio;
    EXPECT_EQ(UnaidedDS::EnumAudioInputDevices(audio), 1);
}

} // namespace
