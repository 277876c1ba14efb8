// A sending library that exports every function of the table but GetSendMode, with
// results of its own so that a test can tell its answers from the binding's defaults.

#include <cstdint>

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int TestUSBConnect()
{
    return 0;
}
PARTIAL_EXPORT void ShowHardwareSetDlg() {}
PARTIAL_EXPORT void SetSendMode(int) {}
PARTIAL_EXPORT void ShowSetBrightnessDlg() {}
PARTIAL_EXPORT void ShowSendSetDlg() {}
PARTIAL_EXPORT int GetNetIsSending()
{
    return 1;
}
PARTIAL_EXPORT int GetNetSendFrameRate()
{
    return 77;
}
PARTIAL_EXPORT void StartNetSend() {}
PARTIAL_EXPORT void StopNetSend() {}
PARTIAL_EXPORT void UpdateAreaRect() {}
PARTIAL_EXPORT void ShowReportDlg() {}
PARTIAL_EXPORT void ShowReadWriteAddDlg() {}
PARTIAL_EXPORT void ShowHardwareUpdateDlg() {}
PARTIAL_EXPORT void ShowDmxCheckDlg() {}
PARTIAL_EXPORT void ShowDmxConsole() {}
PARTIAL_EXPORT void SendInfoToUSB() {}
PARTIAL_EXPORT void ShowDMXWriteDlg(int) {}
PARTIAL_EXPORT void SetProgramStart(int) {}
PARTIAL_EXPORT void SendOneFrame(std::uint32_t) {}
PARTIAL_EXPORT void StartRecord() {}
PARTIAL_EXPORT void StopRecord() {}
PARTIAL_EXPORT int GetRecordFrameCount()
{
    return 5;
}
PARTIAL_EXPORT void SetNoSingelMode(int) {}
PARTIAL_EXPORT void CopyChlList(int) {}
PARTIAL_EXPORT int Wizard1()
{
    return 1;
}
PARTIAL_EXPORT void SetInteractiveMode(int) {}
PARTIAL_EXPORT void SetInteractiveFrame(int) {}
PARTIAL_EXPORT void CloseUsbPort() {}
PARTIAL_EXPORT void SaveData(int) {}

#undef PARTIAL_EXPORT
