#include "HextraneState.h"

#include <utility>

HextraneState::HextraneState(std::string programFolder) : m_programFolder(std::move(programFolder)) {}

// Joins the folder and the file name with exactly one '/'. An empty folder gives "area.cfg", and
// both "/opt/x" and "/opt/x/" give "/opt/x/area.cfg".
std::string HextraneState::areaConfigPath() const
{
    if (m_programFolder.empty())
        return "area.cfg";
    if (m_programFolder.back() == '/')
        return m_programFolder + "area.cfg";
    return m_programFolder + "/area.cfg";
}

int HextraneState::testUsbConnect() const
{
    return kUsbNotConnected;
}

void HextraneState::setSendMode(int mode)
{
    change([&](Snapshot& s) { s.sendMode = mode; });
}

int HextraneState::sendMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.sendMode;
}

bool HextraneState::netIsSending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.netSending;
}

// The rate and the flag are read under the same lock. The result is kNominalFrameRate (30) only
// while sending is on, and 0 otherwise.
int HextraneState::netSendFrameRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.netSending ? kNominalFrameRate : 0;
}

void HextraneState::startNetSend()
{
    change([](Snapshot& s) { s.netSending = true; });
}

void HextraneState::stopNetSend()
{
    change([](Snapshot& s) { s.netSending = false; });
}

AreaReadResult HextraneState::updateAreaRect()
{
    // Read outside the lock: the file may be slow, and the state changes only on success.
    AreaReadResult read = readAreaConfigFile(areaConfigPath());
    // On a refusal only the error is stored. areaLoaded and the earlier area keep their values, so
    // a previous good file stays in effect.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (read.ok) {
        m_state.area = read.config;
        m_state.areaLoaded = true;
        m_state.lastAreaError.clear();
    } else {
        m_state.lastAreaError = read.error;
    }
    return read;
}

void HextraneState::setProgramStart(int started)
{
    change([&](Snapshot& s) { s.programStarted = started != 0; });
}

// Every frame counts toward oneColourFrames, but recordFrameCount grows only while recording.
// Three frames while recording, then two after stopRecord, leave 5 and 3.
void HextraneState::sendOneFrame(std::uint32_t colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_state.oneColourFrames;
    m_state.lastFrameColour = colour;
    if (m_state.recording)
        ++m_state.recordFrameCount;
}

void HextraneState::startRecord()
{
    // Starting a record resets the count, so a second StartRecord discards the frames counted by
    // the first.
    change([](Snapshot& s) {
        s.recording = true;
        s.recordFrameCount = 0;
    });
}

void HextraneState::stopRecord()
{
    change([](Snapshot& s) { s.recording = false; });
}

int HextraneState::recordFrameCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.recordFrameCount;
}

void HextraneState::setNoSingleMode(int mode)
{
    change([&](Snapshot& s) { s.noSingleMode = mode; });
}

void HextraneState::copyChlList(int mode)
{
    change([&](Snapshot& s) { s.doubleScreenMode = mode; });
}

int HextraneState::wizard1() const
{
    return 0;
}

void HextraneState::setInteractiveMode(int on)
{
    change([&](Snapshot& s) { s.interactiveMode = on != 0; });
}

void HextraneState::setInteractiveFrame(int frame)
{
    change([&](Snapshot& s) { s.interactiveFrame = frame; });
}

void HextraneState::showDmxWriteDlg(int chipCode)
{
    change([&](Snapshot& s) { s.dmxChipCode = chipCode; });
}

void HextraneState::closeUsbPort()
{
    change([](Snapshot& s) { ++s.closeUsbPortCalls; });
}

void HextraneState::saveData(int how)
{
    change([&](Snapshot& s) {
        ++s.saveDataCalls;
        s.lastSaveDataArgument = how;
    });
}

// Returns a copy taken under the lock, so the caller sees every field from one moment even while
// other threads keep calling.
HextraneState::Snapshot HextraneState::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}
