#pragma once

#include <QStringList>

#include <array>
#include <cstdint>
#include <string>

class SharedModule;

// The main frame's binding of the sending-card library Hextrane: the thirty functions of
// its table, bound by name, each callable whether or not the library exports it.
//
// Thread: the user-interface thread only; every call into the library is made there.
// A function the library does not export (or every function, when no library is bound)
// is never called: it does nothing and returns the value that its callers treat as
// "nothing there" (see the failure values below). The bound addresses belong to the loaded
// library, which must outlive this object: the application object keeps it loaded for the
// life of the process.
class SendingLibrary
{
public:
    // The functions in the order of the main frame's table.
    enum class Function
    {
        TestUSBConnect,
        ShowHardwareSetDlg,
        SetSendMode,
        ShowSetBrightnessDlg,
        ShowSendSetDlg,
        GetSendMode,
        GetNetIsSending,
        GetNetSendFrameRate,
        StartNetSend,
        StopNetSend,
        UpdateAreaRect,
        ShowReportDlg,
        ShowReadWriteAddDlg,
        ShowHardwareUpdateDlg,
        ShowDmxCheckDlg,
        ShowDmxConsole,
        SendInfoToUSB,
        ShowDMXWriteDlg,
        SetProgramStart,
        SendOneFrame,
        StartRecord,
        StopRecord,
        GetRecordFrameCount,
        SetNoSingelMode, // bound name: the library exports this spelling
        CopyChlList,
        Wizard1,
        SetInteractiveMode,
        SetInteractiveFrame,
        CloseUsbPort,
        SaveData,
    };
    static constexpr std::size_t kFunctionCount = 30;

    // Results when the function is not bound.
    static constexpr int kNoUsbCard = 1;   // TestUSBConnect: 0 would mean connected
    static constexpr int kNoSendMode = -1; // GetSendMode: neither video (0) nor network card (1)

    // The table's decorated standard-call name of `function`: "_" + name + "@" + argument bytes.
    static const char* decoratedName(Function function);
    // The plain name the library exports for a decorated one: "_SetProgramStart@4" -> "SetProgramStart".
    static std::string exportName(const char* decoratedName);

    // Binds the thirty functions from the loaded library by their plain export names.
    // Fails, binding nothing, only when there is no library (`library` null); a missing
    // export stays unbound (the library object reports it) and is listed by missingExports().
    bool bind(SharedModule* library);

    bool isLoaded() const { return m_loaded; }
    bool isBound(Function function) const;
    // Plain names of the table's functions that the bound library does not export.
    QStringList missingExports() const;

    int TestUSBConnect() const;
    void ShowHardwareSetDlg() const;
    void SetSendMode(std::int32_t mode) const;
    void ShowSetBrightnessDlg() const;
    void ShowSendSetDlg() const;
    int GetSendMode() const;
    int GetNetIsSending() const; // BOOL
    int GetNetSendFrameRate() const;
    void StartNetSend() const;
    void StopNetSend() const;
    void UpdateAreaRect() const;
    void ShowReportDlg() const;
    void ShowReadWriteAddDlg() const;
    void ShowHardwareUpdateDlg() const;
    void ShowDmxCheckDlg() const;
    void ShowDmxConsole() const;
    void SendInfoToUSB() const;
    void ShowDMXWriteDlg(std::int32_t chipCode) const;
    void SetProgramStart(std::int32_t started) const; // BOOL
    void SendOneFrame(std::uint32_t colour) const;    // COLORREF 0x00BBGGRR
    void StartRecord() const;
    void StopRecord() const;
    int GetRecordFrameCount() const;
    void SetNoSingelMode(std::int32_t mode) const;
    void CopyChlList(std::int32_t mode) const;
    int Wizard1() const;                            // 0 when not finished
    void SetInteractiveMode(std::int32_t on) const; // BOOL
    void SetInteractiveFrame(std::int32_t frame) const;
    void CloseUsbPort() const;
    void SaveData(std::int32_t how) const;

private:
    void call(Function function) const;
    void call(Function function, std::int32_t argument) const;
    int callForResult(Function function, int failure) const;

    bool m_loaded = false;
    std::array<void*, kFunctionCount> m_exports{}; // owned by the loaded library, never freed
};
