// Capture-device lists through a fake provider, and against the system's device monitor.
#include "SimulatedCaptureDevice.h"
#include "UnaidedDS.h"
#include "V4l2DeviceNode.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

namespace {

class FakeProvider final : public DeviceProvider
{
public:
    bool reachable = true;
    std::vector<Device> video;
    std::vector<Device> audio;
    // Records display names in the order devices were opened. It is mutable so it can be recorded
    // through const access.
    mutable std::vector<QString> opened;

    bool available() const override { return reachable; }
    std::vector<Device> devices(DeviceCategory category) const override
    {
        // Any category other than video input gets the audio list.
        return category == DeviceCategory::VideoInput ? video : audio;
    }

    // A device that opens as a test picture named after its display name.
    Device device(int type, const char* friendly, const char* display)
    {
        const QString name = QString::fromUtf8(display);
        // The name is captured by value, so the opener stays valid after this call returns.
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
        // Each test installs a fresh fake provider, and TearDown removes it so later tests see the
        // system provider.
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

    // The three existing entries show that enumeration appends instead of replacing the list.
    QList<CDSDevice> list{CDSDevice(), CDSDevice(), CDSDevice()};
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(list), 1);
    ASSERT_EQ(list.size(), 5) << "three entries kept, two devices added";
    EXPECT_EQ(list[3].GetFriendlyName(), QStringLiteral("Capture Card"));
    EXPECT_EQ(list[3].GetDisplayName(), QStringLiteral("/dev/video0"));
    // Type 1 is the code of kAnalogVideo, and 3 below is kAudioInput.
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
    // An unreachable provider also opens no device by name.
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
    // Only the first matching device is opened. The second "Card" is never tried.
    EXPECT_EQ(m_fake->opened, std::vector<QString>{QStringLiteral("first")});
    EXPECT_FALSE(g_object_is_floating(element.get())) << "the caller owns a plain reference";

    EXPECT_EQ(UnaidedDS::CreateDeviceFilter(DeviceCategory::VideoInput, QStringLiteral("card")), nullptr)
        << "names compare case-sensitively";
    EXPECT_EQ(UnaidedDS::CreateDeviceFilter(DeviceCategory::AudioInput, QStringLiteral("Card")), nullptr)
        << "only devices of the category";
}

TEST(DeviceTypes, TheFirstKindTheDeviceOffersGivesItsCode)
{
    const struct
    {
        DeviceFeatures features;
        int type;
    } rows[] = {
        {{false, false, false, false}, 4}, {{true, false, false, false}, 0}, {{false, true, false, false}, 1},
        {{false, false, true, false}, 2},  {{false, false, false, true}, 3}, {{false, true, false, true}, 1},
        {{true, true, true, true}, 0},     {{false, false, true, true}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(UnaidedDS::GetFilterType(row.features), row.type);
        auto state = std::make_shared<SimulatedDeviceState>();
        state->features = row.features;
        SimulatedCaptureDevice device(state);
        EXPECT_EQ(UnaidedDS::GetFilterType(&device), row.type) << "from what the device offers";
    }
    // A null device node gives the same code, 4, as a device offering nothing.
    EXPECT_EQ(UnaidedDS::GetFilterType(static_cast<const CaptureDeviceNode*>(nullptr)), 4);
}

TEST_F(DeviceEnumTest, OpensTheControlsOfTheFirstDeviceOfTheName)
{
    auto first = std::make_shared<SimulatedDeviceState>();
    auto second = std::make_shared<SimulatedDeviceState>();
    // Takes the device by value and adds a way to open its controls, which share the given state
    // so the test can see calls made through the node.
    auto withNode = [](DeviceProvider::Device device, std::shared_ptr<SimulatedDeviceState> state) {
        device.openNode = [state] { return std::make_unique<SimulatedCaptureDevice>(state); };
        return device;
    };
    m_fake->video = {m_fake->device(CDSDevice::kOther, "Webcam", "/dev/video4"),
                     withNode(m_fake->device(CDSDevice::kAnalogVideo, "TV Card", "/dev/video0"), first),
                     withNode(m_fake->device(CDSDevice::kAnalogVideo, "TV Card", "/dev/video1"), second)};

    std::unique_ptr<CaptureDeviceNode> node =
        UnaidedDS::OpenDeviceNode(DeviceCategory::VideoInput, QStringLiteral("TV Card"));
    ASSERT_NE(node, nullptr);
    // The frequency set through the returned node shows which device's state it controls.
    ASSERT_TRUE(node->setFrequency(100000000));
    EXPECT_EQ(first->frequencyHz, 100000000u) << "the first device of the name";
    EXPECT_EQ(second->frequencyHz, 0u);
    EXPECT_EQ(UnaidedDS::OpenDeviceNode(DeviceCategory::VideoInput, QStringLiteral("Webcam")), nullptr)
        << "a device with nothing to offer";
    EXPECT_EQ(UnaidedDS::OpenDeviceNode(DeviceCategory::VideoInput, QStringLiteral("tv card")), nullptr);
    EXPECT_EQ(UnaidedDS::OpenDeviceNode(DeviceCategory::AudioInput, QStringLiteral("TV Card")), nullptr);
}

TEST(DevicePropertyPages, ShownOnlyForADeviceWithControlsAndAUserInterface)
{
    auto state = std::make_shared<SimulatedDeviceState>();
    SimulatedCaptureDevice device(state);
    auto bare = std::make_shared<SimulatedDeviceState>();
    // Without controls there is nothing for property pages to show.
    bare->controls.clear();
    SimulatedCaptureDevice withoutControls(bare);

    UnaidedDS::setPropertyPagePresenter(nullptr);
    EXPECT_FALSE(UnaidedDS::ShowPropertyPages(&device)) << "no user interface installed";

    std::vector<CaptureDeviceNode*> shown;
    // The presenter records each node it is asked to show, so the test can check it ran once and
    // for the right device.
    UnaidedDS::setPropertyPagePresenter([&shown](CaptureDeviceNode& node) { shown.push_back(&node); });
    EXPECT_FALSE(UnaidedDS::ShowPropertyPages(nullptr));
    EXPECT_FALSE(UnaidedDS::ShowPropertyPages(&withoutControls));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(UnaidedDS::ShowPropertyPages(&device));
    EXPECT_EQ(shown, std::vector<CaptureDeviceNode*>{&device});
    UnaidedDS::setPropertyPagePresenter(nullptr);
}

TEST(V4l2Devices, OnlyVideoCaptureNodesOpen)
{
    // /dev/null is a device but not a video capture node, and the other path does not exist. Both
    // must fail with a reason.
    for (const char* path : {"/dev/null", "/nonexistent/video0"}) {
        SCOPED_TRACE(path);
        QString why;
        EXPECT_EQ(V4l2DeviceNode::open(QString::fromLatin1(path), &why), nullptr);
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(SystemDevices, ListsWhatTheMonitorHasInAStableOrder)
{
    // With the provider removed, the system's device monitor is used. A machine with no devices
    // gives empty lists, which still pass.
    UnaidedDS::setProvider(nullptr);
    QList<CDSDevice> first;
    QList<CDSDevice> second;
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(first), 1);
    ASSERT_EQ(UnaidedDS::EnumVideoInputDevices(second), 1);
    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].GetFriendlyName(), second[i].GetFriendlyName());
        if (i > 0) {
            // Neighbouring friendly names must be in ascending order as QString::compare sees it.
            EXPECT_LE(QString::compare(first[i - 1].GetFriendlyName(), first[i].GetFriendlyName()), 0);
        }
    }
    QList<CDSDevice> audio;
    EXPECT_EQ(UnaidedDS::EnumAudioInputDevices(audio), 1);
}

} // namespace
