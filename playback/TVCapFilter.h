#pragma once

#include "GstSupport.h"
#include "VideoFrameTap.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QStringList>

#include <cstdint>
#include <memory>

class VideoSurfaceWindow;

// The TV and capture preview: shows the live picture of the video capture device chosen
// by index in a hosted window of the parent. The device names are listed at construction
// by friendly name. No tuner can be driven here: the country, channel and input type are
// kept and can be read back, and the setters report that no tuner took them. The preview
// sends no item-finished notice. Created, used and destroyed on the creating thread.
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

    // Tuner settings: kept, and false since no tuner takes them.
    bool SetCountry(long code);
    bool SetChannel(long channel);
    bool SetInputType(long type);
    long GetCountry() const { return m_country; }
    long GetChannel() const { return m_channel; }
    long GetInputType() const { return m_inputType; }

private:
    TVCapFilter() = default;

    QStringList m_videoNames;
    QStringList m_audioNames;
    int m_audioIndex = 0;
    int m_videoIndex = 0;
    long m_country = 0;
    long m_channel = 0;
    long m_inputType = 1; // antenna until told otherwise
    GstElementPtr m_pipeline;
    std::unique_ptr<VideoFrameTap> m_tap;
    std::unique_ptr<VideoSurfaceWindow> m_surface; // last: it goes first
};
