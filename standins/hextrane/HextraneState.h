#pragma once

#include "AreaConfig.h"

#include <cstdint>
#include <mutex>
#include <string>

// Everything the stand-in sending library remembers between calls. It drives no card:
// each operation only records what a caller asked for, so that the answers the callers
// read back (send mode, sending state, frame rate, record count) stay consistent.
// Any thread may call; every member is guarded by one mutex.
class HextraneState
{
public:
    // What the library answers while network sending runs; nothing is sent, so the rate is nominal.
    static constexpr int kNominalFrameRate = 30;
    // TestUSBConnect reports 0 for a connected USB card; the stand-in never has one.
    static constexpr int kUsbNotConnected = 1;

    struct Snapshot
    {
        int sendMode = 0; // 0 video card, 1 network card (other values are kept as given)
        bool netSending = false;
        bool programStarted = false;
        bool recording = false;
        int recordFrameCount = 0;
        int oneColourFrames = 0;           // frames asked for by SendOneFrame
        std::uint32_t lastFrameColour = 0; // COLORREF 0x00BBGGRR of the last of them
        int noSingleMode = 0;
        int doubleScreenMode = 0; // last CopyChlList mode
        bool interactiveMode = false;
        int interactiveFrame = 0;
        int dmxChipCode = 0; // last ShowDMXWriteDlg chip code, 0 before any
        int closeUsbPortCalls = 0;
        int saveDataCalls = 0;
        int lastSaveDataArgument = 0;
        bool areaLoaded = false;   // an area.cfg has been read successfully
        AreaConfig area;           // the last area.cfg read successfully
        std::string lastAreaError; // why the last UpdateAreaRect refused the file; empty when it read it
    };

    // `programFolder` is where area.cfg is read from (with or without a trailing '/').
    explicit HextraneState(std::string programFolder);

    int testUsbConnect() const;
    void setSendMode(int mode);
    int sendMode() const;
    bool netIsSending() const;
    int netSendFrameRate() const;
    void startNetSend();
    void stopNetSend();

    // Reads area.cfg from the program folder. A file that cannot be read whole is refused
    // and the area read before stays as it was.
    AreaReadResult updateAreaRect();

    void setProgramStart(int started);
    void sendOneFrame(std::uint32_t colour);
    void startRecord();
    void stopRecord();
    int recordFrameCount() const;
    void setNoSingleMode(int mode);
    void copyChlList(int mode);
    // The stand-in has no wizard to finish: 0, "not finished".
    int wizard1() const;
    void setInteractiveMode(int on);
    void setInteractiveFrame(int frame);
    void showDmxWriteDlg(int chipCode);
    void closeUsbPort();
    void saveData(int how);

    Snapshot snapshot() const;
    std::string areaConfigPath() const;

private:
    // Applies one change to the state under the lock.
    template <class Change> void change(Change&& apply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        apply(m_state);
    }

    const std::string m_programFolder;
    mutable std::mutex m_mutex;
    Snapshot m_state;
};
