#pragma once

#include "CaptureDeviceNode.h"
#include "GstSupport.h"
#include "TvTuner.h"
#include "VideoFrameTap.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QStringList>

#include <cstdint>
#include <memory>

class VideoSurfaceWindow;

// The TV and capture preview: shows the live picture of the video capture device chosen
// by index in a hosted window of the parent. The device names are listed at construction
// by friendly name. A device with an analogue TV tuner is tuned through it (country,
// channel, cable or antenna input); without one the tuner calls answer that there is none.
// The preview sends no item-finished notice. Created, used and destroyed on the creating
// thread.
class TVCapFilter
{
public:
    // A visible window at `rect` of the parent; null when `parent` is no live host.
    static std::unique_ptr<TVCapFilter> create(HWND parent, const QRect& rect);
    virtual ~TVCapFilter();

    TVCapFilter(const TVCapFilter&) = delete;
    TVCapFilter& operator=(const TVCapFilter&) = delete;

    HWND GetSafeHwnd() const;
    void move(const QRect& parentRect);
    void setVisible(bool visible);
    bool isVisible() const;
    std::uint64_t presentedFrames() const;

    // Negative indices are ignored.
    void SetAudioDeviceIndex(int index);
    void SetVideoDeviceIndex(int index);
    int audioDeviceIndex() const { return m_audioIndex; }
    int videoDeviceIndex() const { return m_videoIndex; }

    // Builds the preview of the chosen video device, sized to the window as it is now.
    // False when the pipeline cannot be made; without a device it shows nothing.
    bool BuildGraph();
    // False when nothing was built or the device does not start.
    bool RunPreview();
    void StopPreview();
    void ReleaseGraph();

    QStringList* FillVideoDevices();
    QStringList* FillAudioDevices();

    // TV formats of GetTVFormat.
    enum TvFormat
    {
        kNtsc = 0,
        kPal = 1,
        kSecam = 2,
        kUnknownFormat = 3,
    };

    // The tuner of the chosen device, found when the preview is built. Without a tuner the
    // setters return false and the queries their values for none.
    // Country and tuning space; true when the tuner has the country's channels.
    bool SetCountry(long code);
    // Tunes the channel (kept even without a signal); true when a signal is present.
    bool SetChannel(long channel);
    // 0 cable or 1 antenna, for the input in use.
    bool SetInputType(long type);
    // Looks for the tuner of the chosen device alone (the preview need not be built).
    bool FindTuner();
    bool HasTuner() const { return m_tuner != nullptr; }
    long GetCountry() const;   // -1 without a tuner
    long GetChannel() const;   // 0 without a tuner
    int GetTVFormat() const;   // a TvFormat; unknown without a tuner
    long GetInputType() const; // of the input in use; 1 (antenna) without a tuner
    // Searches every channel of the country's plan; the fine tuning found is kept when the
    // search of the last channel worked. `found` receives the channels with a signal.
    bool AutoScan(std::vector<long>* found = nullptr);
    // The tuner device's controls in a dialog (false without a tuner or a user interface).
    bool ShowTunerPropertyPage();
    // The format of an analogue standard code by the first mask it meets (NTSC, PAL, SECAM).
    int classifyTvFormat(std::uint32_t analogStandard) const;

    // What a device offers, as the preview probes it.
    static bool HasVfwCaptureDialogs(const CaptureDeviceNode* device);
    static bool HasAnalogVideoDecoder(const CaptureDeviceNode* device);

private:
    TVCapFilter() = default;

    QStringList m_videoNames;
    QStringList m_audioNames;
    int m_audioIndex = 0;
    int m_videoIndex = 0;
    // Analogue standard codes counted as each format.
    std::uint32_t m_ntscMask = 0x0000000F;
    std::uint32_t m_palMask = 0x00100FF0;
    std::uint32_t m_secamMask = 0x000FF000;
    std::unique_ptr<TvTuner> m_tuner;
    GstElementPtr m_pipeline;
    std::unique_ptr<VideoFrameTap> m_tap;
    std::unique_ptr<VideoSurfaceWindow> m_surface; // last: it goes first
};
