// The property page of a simulated TV card: each kind of control gets its editor, changes
// reach the device, refused values show the device's own, and the installed pages open
// as a modal dialog.
#include "DevicePropertyDialog.h"
#include "DevicePropertyPages.h"
#include "SimulatedCaptureDevice.h"
#include "UnaidedDS.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh state and a device wrapping it, so assertions can read control values and
// the change log after the dialog has used the device.
class DevicePropertyDialogTest : public ::testing::Test
{
protected:
    // Shared so the device and the test see the same controls and change log; declared before
    // m_device because members initialise in declaration order and m_device is built from it.
    std::shared_ptr<SimulatedDeviceState> m_state = std::make_shared<SimulatedDeviceState>();
    SimulatedCaptureDevice m_device{m_state};
    using Change = std::pair<std::uint32_t, std::int32_t>;
};

TEST_F(DevicePropertyDialogTest, EachControlHasItsEditorAndChangesReachTheDevice)
{
    DevicePropertyDialog dialog(m_device);
    // The title is expected to be the simulated device's name().
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simulated TV card"));

    // Brightness is an integer control, so its editor is searched for a spin box and a slider
    // inside it; the other three controls are expected to be the editor widgets themselves.
    auto* number = dialog.editorOf(V4L2_CID_BRIGHTNESS)->findChild<QSpinBox*>();
    auto* slider = dialog.editorOf(V4L2_CID_BRIGHTNESS)->findChild<QSlider*>();
    auto* mute = qobject_cast<QCheckBox*>(dialog.editorOf(V4L2_CID_AUDIO_MUTE));
    auto* mode = qobject_cast<QComboBox*>(dialog.editorOf(V4L2_CID_POWER_LINE_FREQUENCY));
    auto* reset = qobject_cast<QPushButton*>(dialog.editorOf(V4L2_CID_PAN_RESET));
    ASSERT_TRUE(number && slider && mute && mode && reset);
    EXPECT_EQ(number->value(), 100) << "the device's value, not the default";
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_FALSE(mute->isChecked());
    EXPECT_EQ(mode->currentText(), QStringLiteral("50 Hz"));

    // Moving the slider should also move the spin box (checked at 55) and send a single change of
    // 200; the expected log lists one entry per control, in the order they were edited.
    slider->setValue(200);
    mute->click();
    // Emitting activated with index 2 is what picking the third entry does; the device is expected
    // to receive 2 as the value.
    mode->activated(2);
    reset->click();
    EXPECT_EQ(number->value(), 200);
    EXPECT_EQ(m_state->changes, (std::vector<Change>{{V4L2_CID_BRIGHTNESS, 200},
                                                     {V4L2_CID_AUDIO_MUTE, 1},
                                                     {V4L2_CID_POWER_LINE_FREQUENCY, 2},
                                                     {V4L2_CID_PAN_RESET, 1}}));
}

TEST_F(DevicePropertyDialogTest, ReadOnlyControlsAreShownButNotEditable)
{
    // Index 1 is mute in the order SimulatedDeviceState's constructor builds the controls:
    // brightness, mute, mode, reset.
    m_state->controls[1].readOnly = true;
    DevicePropertyDialog dialog(m_device);
    EXPECT_FALSE(dialog.editorOf(V4L2_CID_AUDIO_MUTE)->isEnabled());
    EXPECT_TRUE(dialog.editorOf(V4L2_CID_BRIGHTNESS)->isEnabled());
    // An id that is not among the device's controls yields no editor.
    EXPECT_EQ(dialog.editorOf(0x12345), nullptr);
}

TEST_F(DevicePropertyDialogTest, AValueTheDeviceRefusesShowsTheDevicesOwn)
{
    DevicePropertyDialog dialog(m_device);
    auto* mute = qobject_cast<QCheckBox*>(dialog.editorOf(V4L2_CID_AUDIO_MUTE));
    ASSERT_TRUE(mute);
    m_state->controls[1].readOnly = true; // the device stops taking it after the page opened
    // The click reaches setControl, which now returns false for the read-only control; the check
    // box must fall back to the device's unchanged value, and nothing is logged.
    mute->click();
    EXPECT_FALSE(mute->isChecked());
    EXPECT_TRUE(m_state->changes.empty());
}

TEST_F(DevicePropertyDialogTest, InstalledPagesOpenModallyOverTheActiveWindow)
{
    // While this object lives, ShowPropertyPages is expected to find a dialog to show; the
    // lifetime test at the end checks the case after it is gone.
    const DevicePropertyPages pages;
    QString shownTitle;
    // Once the dialog runs its own loop, note it and close it.
    QTimer::singleShot(0, [&shownTitle] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shownTitle = modal->windowTitle();
            modal->close();
        }
    });
    // The call blocks in the dialog's own loop; the zero-delay timer queued above fires inside
    // that loop, records the modal window's title and closes it, so the call can return.
    EXPECT_TRUE(UnaidedDS::ShowPropertyPages(&m_device));
    EXPECT_EQ(shownTitle, QStringLiteral("Simulated TV card"));
}

TEST_F(DevicePropertyDialogTest, AWorkerThreadsRequestOpensTheDialogOnTheGuiThread)
{
    const DevicePropertyPages pages;
    std::atomic<bool> done{false};
    bool result = false;
    QThread* dialogThread = nullptr;
    // result and dialogThread are plain variables and are read only after join; done is atomic
    // because the GUI thread's timer polls it while the worker is still running.
    std::thread worker([&] {
        result = UnaidedDS::ShowPropertyPages(&m_device);
        done = true;
    });
    // The GUI thread runs its events until the worker is answered, closing the dialog it shows.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogThread = modal->thread();
            modal->close();
        }
        if (done)
            loop.quit();
    });
    // Every millisecond: close any modal dialog that has appeared and, once the worker has
    // returned, leave the loop.
    check.start(1);
    // Caps the loop at 30 seconds.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_TRUE(result);
    // The dialog must belong to the application's main thread, not to the worker.
    EXPECT_EQ(dialogThread, qApp->thread());
}

TEST(DevicePropertyPagesLifetime, PagesCloseWithTheirInstaller)
{
    auto state = std::make_shared<SimulatedDeviceState>();
    SimulatedCaptureDevice device(state);
    {
        const DevicePropertyPages pages;
    }
    // The pages object was destroyed at the end of the inner block, so showing pages is expected
    // to fail.
    EXPECT_FALSE(UnaidedDS::ShowPropertyPages(&device)) << "no user interface any more";
}

} // namespace
