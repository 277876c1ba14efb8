// The exported entry points: each records the call in the state and the trace.

#include "CallTrace.h"
#include "Hextrane.h"
#include "HextraneState.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace {

// The folder this library was loaded from: the program folder, where area.cfg lies.
std::string libraryFolder()
{
    // dladdr maps the address of one of this library's exported functions to the file it was
    // loaded from. If that fails or yields no file name, the current directory "." is used.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&UpdateAreaRect), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    const std::string path = info.dli_fname;
    // The folder keeps its trailing slash, so "/opt/app/libx.so" gives "/opt/app/". A bare file
    // name with no '/' falls back to ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash + 1);
}

// Built on first use from the library's folder. A function-local static is initialised only once,
// even when several threads make the first call together, and every export shares it.
HextraneState& state()
{
    static HextraneState instance(libraryFolder());
    return instance;
}

// A single trace object, so its mutex serialises the appends made by every export.
CallTrace& trace()
{
    static CallTrace instance;
    return instance;
}

std::string number(int value)
{
    return std::to_string(value);
}

// Eight upper-case hex digits: 255 becomes "0x000000FF".
std::string colour(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

void traced(const char* function, const std::string& argument = {}, const std::string& result = {})
{
    trace().write(function, argument, result);
}

// Writes the value to the trace and returns it unchanged, so a getter's line shows exactly what
// the caller received.
int tracedResult(const char* function, int result)
{
    traced(function, {}, number(result));
    return result;
}

} // namespace

int TestUSBConnect()
{
    return tracedResult("TestUSBConnect", state().testUsbConnect());
}

void ShowHardwareSetDlg()
{
    traced("ShowHardwareSetDlg");
}

void SetSendMode(int mode)
{
    // The state changes before the line is written, so once a test sees the line it can already
    // read the new value back. The setters below keep the same order.
    state().setSendMode(mode);
    traced("SetSendMode", number(mode));
}

void ShowSetBrightnessDlg()
{
    traced("ShowSetBrightnessDlg");
}

void ShowSendSetDlg()
{
    traced("ShowSendSetDlg");
}

int GetSendMode()
{
    return tracedResult("GetSendMode", state().sendMode());
}

int GetNetIsSending()
{
    return tracedResult("GetNetIsSending", state().netIsSending() ? 1 : 0);
}

int GetNetSendFrameRate()
{
    return tracedResult("GetNetSendFrameRate", state().netSendFrameRate());
}

void StartNetSend()
{
    state().startNetSend();
    traced("StartNetSend");
}

void StopNetSend()
{
    state().stopNetSend();
    traced("StopNetSend");
}

void UpdateAreaRect()
{
    // Both outcomes are traced: the page count on success, the refusal reason otherwise.
    const AreaReadResult read = state().updateAreaRect();
    if (read.ok)
        traced("UpdateAreaRect", {}, "pages=" + std::to_string(read.config.pages.size()));
    else
        traced("UpdateAreaRect", {}, "refused: " + read.error);
}

void ShowReportDlg()
{
    traced("ShowReportDlg");
}

void ShowReadWriteAddDlg()
{
    traced("ShowReadWriteAddDlg");
}

void ShowHardwareUpdateDlg()
{
    traced("ShowHardwareUpdateDlg");
}

void ShowDmxCheckDlg()
{
    traced("ShowDmxCheckDlg");
}

void ShowDmxConsole()
{
    traced("ShowDmxConsole");
}

void SendInfoToUSB()
{
    traced("SendInfoToUSB");
}

void ShowDMXWriteDlg(int chipCode)
{
    state().showDmxWriteDlg(chipCode);
    traced("ShowDMXWriteDlg", number(chipCode));
}

void SetProgramStart(int started)
{
    state().setProgramStart(started);
    traced("SetProgramStart", number(started));
}

void SendOneFrame(std::uint32_t value)
{
    state().sendOneFrame(value);
    traced("SendOneFrame", colour(value));
}

void StartRecord()
{
    state().startRecord();
    traced("StartRecord");
}

void StopRecord()
{
    state().stopRecord();
    traced("StopRecord");
}

int GetRecordFrameCount()
{
    return tracedResult("GetRecordFrameCount", state().recordFrameCount());
}

void SetNoSingelMode(int mode)
{
    state().setNoSingleMode(mode);
    traced("SetNoSingelMode", number(mode));
}

void CopyChlList(int mode)
{
    state().copyChlList(mode);
    traced("CopyChlList", number(mode));
}

int Wizard1()
{
    return tracedResult("Wizard1", state().wizard1());
}

void SetInteractiveMode(int on)
{
    state().setInteractiveMode(on);
    traced("SetInteractiveMode", number(on));
}

void SetInteractiveFrame(int frame)
{
    state().setInteractiveFrame(frame);
    traced("SetInteractiveFrame", number(frame));
}

void CloseUsbPort()
{
    state().closeUsbPort();
    traced("CloseUsbPort");
}

void SaveData(int how)
{
    state().saveData(how);
    traced("SaveData", number(how));
}
