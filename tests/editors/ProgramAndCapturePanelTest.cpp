/*
 * Tests two window property panels through PanelFixture. The external-program panel's edge fields
 * and browse button write the play item and the preview record. The video-input panel's device
 * lists come from a fake DeviceProvider installed into UnaidedDS. Its fixture records every
 * capture the preview starts, so tests can check when capture begins and on which device pair. A
 * derived fixture empties both device lists before setup to cover the case of no devices.
 */
#include "PanelFixture.h"

#include "CProgramFromExternalDlg.h"
#include "CProgramVideoInputDlg.h"
#include "UnaidedDS.h"

#include <QPushButton>

namespace {

using ExternalPanel = PanelFixture;

TEST_F(ExternalPanel, EdgesReachTheItemsLayoutFieldsAndTheProgramRecord)
{
    using Dlg = CProgramFromExternalDlg;
    auto& panel = static_cast<Dlg&>(addWindow(KindExternal));
    EXPECT_EQ(lastPreview().kind, 3); // selecting the window plays it
    const struct
    {
        int control;
        const char* value;
    } edges[] = {
        {Dlg::IDC_LEFT, "10"}, {Dlg::IDC_TOP, "20"}, {Dlg::IDC_RIGHT, "30"}, {Dlg::IDC_BOTTOM, "40"}};
    for (const auto& edge : edges)
        type(panel.control<QLineEdit>(edge.control), QLatin1String(edge.value));

    const PLAYITEMINFO saved = item();
    EXPECT_EQ(saved.nHourMarkWidth, 10);    // layout [0]
    EXPECT_EQ(saved.nHourMarkHeight, 20);   // layout [1]
    EXPECT_EQ(saved.nMinuteMarkWidth, 30);  // layout [3]
    EXPECT_EQ(saved.nMinuteMarkHeight, 40); // layout [4]
    const WINDOWATTRIBUTE& record = lastPreview().record;
    EXPECT_EQ(lastPreview().kind, 3);
    EXPECT_EQ(record.nKind, 3);
    EXPECT_EQ(record.textBlock.rcContent.left, 10);   // byte 24
    EXPECT_EQ(record.textBlock.rcContent.top, 20);    // byte 28
    EXPECT_EQ(record.textBlock.rcContent.right, 30);  // byte 32
    EXPECT_EQ(record.textBlock.rcContent.bottom, 40); // byte 36
    // The preview's window rectangle comes from the window record, not from the typed edges.
    const RECT window = windowRecord().rcWindow;
    EXPECT_EQ(record.rcWindow.left, window.left);
    EXPECT_EQ(record.rcWindow.bottom, window.bottom);

    // Reselected, the panel shows what the item holds.
    type(panel.control<QLineEdit>(Dlg::IDC_LEFT), QStringLiteral("0"));
    // The field was just set to 0, so reading 7 after selecting away and back shows that the panel
    // reloads from the item rather than keeping its own text.
    editItem(0, 0, [](PLAYITEMINFO& item) { item.nHourMarkWidth = 7; });
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_LEFT)->text(), QStringLiteral("7"));
}

TEST_F(ExternalPanel, TheProgramIsChosenInAnOpenDialogAndPlayed)
{
    using Dlg = CProgramFromExternalDlg;
    auto& panel = static_cast<Dlg&>(addWindow(KindExternal));
    // A cancelled open dialog, given as no answer, leaves the program path empty.
    prompter.answerOpenFile(std::nullopt);
    panel.control<QPushButton>(Dlg::IDC_BROWSE)->click();
    EXPECT_EQ(item().strPath, QString());

    const QString program = QStringLiteral("/opt/show/bin/show-board");
    // A chosen path fills the item, the program field and the file text of the preview record.
    prompter.answerOpenFile(program);
    panel.control<QPushButton>(Dlg::IDC_BROWSE)->click();
    EXPECT_EQ(item().strPath, program);
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_PROGRAM)->text(), program);
    EXPECT_EQ(TextCodec::fromFixed(lastPreview().record.textBlock.szFile), program); // byte 60
    EXPECT_EQ(lastPreview().kind, 3);
}

// Two cameras and one microphone, as the device enumeration reports them.
class FakeCaptureDevices final : public DeviceProvider
{
public:
    // Camera B is listed second, so combo index 1 selects it in the tests below.
    std::vector<Device> video{{CDSDevice(1, QStringLiteral("Camera A"), QStringLiteral("/dev/video0")), {}},
                              {CDSDevice(1, QStringLiteral("Camera B"), QStringLiteral("/dev/video2")), {}}};
    std::vector<Device> audio{{CDSDevice(3, QStringLiteral("Microphone"), QStringLiteral("hw:1")), {}}};

    bool available() const override { return true; }
    std::vector<Device> devices(DeviceCategory category) const override
    {
        return category == DeviceCategory::VideoInput ? video : audio;
    }
};

class VideoInputPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The provider is installed before the fixture's own SetUp, so panels created there
        // already see these devices.
        UnaidedDS::setProvider(devices);
        PanelFixture::SetUp();
        // Records each capture the preview starts as the pair of numbers it was started with.
        view.previews().setCaptureObserver([this](int first, int second) {
            captures.push_back({first, second});
        });
    }
    void TearDown() override
    {
        PanelFixture::TearDown();
        // The provider is cleared only after the fixture is torn down, so no later test sees this
        // fake.
        UnaidedDS::setProvider(nullptr);
    }

    using Dlg = CProgramVideoInputDlg;
    Dlg& panel() { return static_cast<Dlg&>(*panels->windowPanel(KindVideoInput)); }

    // Shared, so a derived fixture can change the device lists before SetUp hands them to
    // UnaidedDS.
    std::shared_ptr<FakeCaptureDevices> devices = std::make_shared<FakeCaptureDevices>();
    std::vector<std::pair<int, int>> captures;
};

TEST_F(VideoInputPanel, ListsShowTheDevicesAndAChoiceIsStoredByNameWithoutAPreview)
{
    addWindow(KindVideoInput);
    EXPECT_TRUE(captures.empty()); // selecting the window starts no capture
    QComboBox* video = panel().control<QComboBox>(Dlg::IDC_VIDEO);
    QComboBox* audio = panel().control<QComboBox>(Dlg::IDC_AUDIO);
    ASSERT_EQ(video->count(), 2);
    EXPECT_EQ(video->itemText(1), QStringLiteral("Camera B"));
    EXPECT_EQ(audio->currentText(), QStringLiteral("Microphone"));

    // Choosing a camera saves the camera name in strText and the microphone name in strReserved,
    // but starts no capture.
    choose(video, 1);
    EXPECT_TRUE(captures.empty());
    EXPECT_EQ(item().strText, QStringLiteral("Camera B"));
    EXPECT_EQ(item().strReserved, QStringLiteral("Microphone"));
    EXPECT_EQ(item().nVideoDevice, 1);
    EXPECT_EQ(item().nAudioDevice, 1);

    // The first edit of a window field saves and starts the preview on the stored pair.
    type(panel().control<QLineEdit>(Dlg::kWindowIds.name), QStringLiteral("stage"));
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures.back(), std::make_pair(1, 1));
}

TEST_F(VideoInputPanel, ALoadSelectsTheStoredDeviceByItsName)
{
    addWindow(KindVideoInput);
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.strText = QStringLiteral("Camera B");
        item.nVideoDevice = item.nAudioDevice = 0; // a position from before the devices moved
    });
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    // Index 1 is found by matching "Camera B" against the list, not by the stored position 0.
    EXPECT_EQ(panel().control<QComboBox>(Dlg::IDC_VIDEO)->currentIndex(), 1);
    type(panel().control<QLineEdit>(Dlg::kWindowIds.name), QStringLiteral("stage"));
    // The stored pair is rewritten from the selection, so the capture starts on (1, 1) rather than
    // the stale (0, 0).
    EXPECT_EQ(captures.back(), std::make_pair(1, 1));

    // A device that has gone keeps the current choice.
    editItem(0, 0, [](PLAYITEMINFO& item) { item.strText = QStringLiteral("Unplugged"); });
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    EXPECT_EQ(panel().control<QComboBox>(Dlg::IDC_VIDEO)->currentIndex(), 1);
}

class NoCaptureDevices : public VideoInputPanel
{
protected:
    void SetUp() override
    {
        // The lists are emptied before VideoInputPanel::SetUp installs the provider, so the panel
        // never sees a device.
        devices->video.clear();
        devices->audio.clear();
        VideoInputPanel::SetUp();
    }
};

TEST_F(NoCaptureDevices, ListsAreEmptyAndTheIndicesAreNegative)
{
    addWindow(KindVideoInput);
    EXPECT_EQ(panel().control<QComboBox>(Dlg::IDC_VIDEO)->count(), 0);
    type(panel().control<QLineEdit>(Dlg::kWindowIds.name), QStringLiteral("none"));
    // With no devices the saved indices are -1, and the preview still starts one capture on (-1,
    // -1).
    EXPECT_EQ(item().nVideoDevice, -1);
    EXPECT_EQ(item().nAudioDevice, -1);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures.back(), std::make_pair(-1, -1));
}

} // namespace
