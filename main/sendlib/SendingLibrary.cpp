/*
 * Binds the sending library's thirty exports into an address table and forwards every public
 * wrapper through that table. bind() clears the table, then looks up each entry by the plain name
 * that exportName derives from kDecoratedNames. This means kDecoratedNames must list the functions
 * in the Function enum's order. Most wrappers go through call() or callForResult(), which index
 * the table by the enum value. When an entry is null they skip it and return the caller's failure
 * value instead. SendOneFrame does the same lookup with its own unsigned-argument cast.
 */
#include "SendingLibrary.h"

#include "SharedModule.h"

namespace {

// The table in member order, by the decorated names the library's exports are known by.
constexpr std::array<const char*, SendingLibrary::kFunctionCount> kDecoratedNames = {
    "_TestUSBConnect@0",      "_ShowHardwareSetDlg@0",
    "_SetSendMode@4",         "_ShowSetBrightnessDlg@0",
    "_ShowSendSetDlg@0",      "_GetSendMode@0",
    "_GetNetIsSending@0",     "_GetNetSendFrameRate@0",
    "_StartNetSend@0",        "_StopNetSend@0",
    "_UpdateAreaRect@0",      "_ShowReportDlg@0",
    "_ShowReadWriteAddDlg@0", "_ShowHardwareUpdateDlg@0",
    "_ShowDmxCheckDlg@0",     "_ShowDmxConsole@0",
    "_SendInfoToUSB@0",       "_ShowDMXWriteDlg@4",
    "_SetProgramStart@4",     "_SendOneFrame@4",
    "_StartRecord@0",         "_StopRecord@0",
    "_GetRecordFrameCount@0", "_SetNoSingelMode@4",
    "_CopyChlList@4",         "_Wizard1@0",
    "_SetInteractiveMode@4",  "_SetInteractiveFrame@4",
    "_CloseUsbPort@0",        "_SaveData@4",
};

// The enum has no explicit values, so its first member is 0 and each enum value is also a table
// position in both kDecoratedNames and m_exports.
std::size_t indexOf(SendingLibrary::Function function)
{
    return static_cast<std::size_t>(function);
}

using NoArgument = void (*)();
using OneArgument = void (*)(std::int32_t);
using Colour = void (*)(std::uint32_t);
using Result = int (*)();

} // namespace

const char* SendingLibrary::decoratedName(Function function)
{
    // There is no range check, so `function` must be one of the enum's members.
    return kDecoratedNames[indexOf(function)];
}

// Strips one leading underscore and everything from the last '@'. For example, "_SetSendMode@4"
// becomes "SetSendMode@4" and then "SetSendMode". A name without '@' keeps its tail, and an empty
// string stays empty.
std::string SendingLibrary::exportName(const char* decoratedName)
{
    std::string name = decoratedName;
    if (!name.empty() && name.front() == '_')
        name.erase(0, 1);
    const auto at = name.rfind('@');
    if (at != std::string::npos)
        name.erase(at);
    return name;
}

bool SendingLibrary::bind(SharedModule* library)
{
    // Clearing first means a rebind, even with no library, keeps no address from an earlier
    // binding.
    m_exports.fill(nullptr);
    // m_loaded records only that a library was given, not that any export was found.
    m_loaded = library != nullptr;
    if (!m_loaded)
        return false;
    for (std::size_t i = 0; i < kFunctionCount; ++i)
        m_exports[i] = library->resolve(exportName(kDecoratedNames[i]).c_str());
    return true;
}

bool SendingLibrary::isBound(Function function) const
{
    return m_exports[indexOf(function)] != nullptr;
}

QStringList SendingLibrary::missingExports() const
{
    QStringList missing;
    // Without a library every entry is null, yet nothing is listed, so an empty list needs
    // isLoaded() to tell "all bound" from "nothing loaded".
    if (!m_loaded)
        return missing;
    for (std::size_t i = 0; i < kFunctionCount; ++i)
        if (m_exports[i] == nullptr)
            missing << QString::fromStdString(exportName(kDecoratedNames[i]));
    return missing;
}

void SendingLibrary::call(Function function) const
{
    // The address is called as taking no argument and returning nothing, and an unbound entry
    // makes the call a no-op.
    if (void* entry = m_exports[indexOf(function)])
        reinterpret_cast<NoArgument>(entry)();
}

void SendingLibrary::call(Function function, std::int32_t argument) const
{
    if (void* entry = m_exports[indexOf(function)])
        reinterpret_cast<OneArgument>(entry)(argument);
}

int SendingLibrary::callForResult(Function function, int failure) const
{
    void* entry = m_exports[indexOf(function)];
    // When unbound, `failure` comes back unchanged: TestUSBConnect gives kNoUsbCard (1),
    // GetSendMode gives kNoSendMode (-1), and the other readers give 0.
    return entry != nullptr ? reinterpret_cast<Result>(entry)() : failure;
}

int SendingLibrary::TestUSBConnect() const
{
    // A result of 0 from the library means connected, so an unbound function reports 1 instead.
    return callForResult(Function::TestUSBConnect, kNoUsbCard);
}

void SendingLibrary::ShowHardwareSetDlg() const
{
    call(Function::ShowHardwareSetDlg);
}

void SendingLibrary::SetSendMode(std::int32_t mode) const
{
    call(Function::SetSendMode, mode);
}

void SendingLibrary::ShowSetBrightnessDlg() const
{
    call(Function::ShowSetBrightnessDlg);
}

void SendingLibrary::ShowSendSetDlg() const
{
    call(Function::ShowSendSetDlg);
}

int SendingLibrary::GetSendMode() const
{
    return callForResult(Function::GetSendMode, kNoSendMode);
}

int SendingLibrary::GetNetIsSending() const
{
    return callForResult(Function::GetNetIsSending, 0);
}

int SendingLibrary::GetNetSendFrameRate() const
{
    return callForResult(Function::GetNetSendFrameRate, 0);
}

void SendingLibrary::StartNetSend() const
{
    call(Function::StartNetSend);
}

void SendingLibrary::StopNetSend() const
{
    call(Function::StopNetSend);
}

void SendingLibrary::UpdateAreaRect() const
{
    call(Function::UpdateAreaRect);
}

void SendingLibrary::ShowReportDlg() const
{
    call(Function::ShowReportDlg);
}

void SendingLibrary::ShowReadWriteAddDlg() const
{
    call(Function::ShowReadWriteAddDlg);
}

void SendingLibrary::ShowHardwareUpdateDlg() const
{
    call(Function::ShowHardwareUpdateDlg);
}

void SendingLibrary::ShowDmxCheckDlg() const
{
    call(Function::ShowDmxCheckDlg);
}

void SendingLibrary::ShowDmxConsole() const
{
    call(Function::ShowDmxConsole);
}

void SendingLibrary::SendInfoToUSB() const
{
    call(Function::SendInfoToUSB);
}

void SendingLibrary::ShowDMXWriteDlg(std::int32_t chipCode) const
{
    call(Function::ShowDMXWriteDlg, chipCode);
}

void SendingLibrary::SetProgramStart(std::int32_t started) const
{
    call(Function::SetProgramStart, started);
}

void SendingLibrary::SendOneFrame(std::uint32_t colour) const
{
    // This has its own cast because call() passes only a signed 32-bit argument, while the colour
    // is passed on unsigned.
    if (void* entry = m_exports[indexOf(Function::SendOneFrame)])
        reinterpret_cast<Colour>(entry)(colour);
}

void SendingLibrary::StartRecord() const
{
    call(Function::StartRecord);
}

void SendingLibrary::StopRecord() const
{
    call(Function::StopRecord);
}

int SendingLibrary::GetRecordFrameCount() const
{
    return callForResult(Function::GetRecordFrameCount, 0);
}

void SendingLibrary::SetNoSingelMode(std::int32_t mode) const
{
    call(Function::SetNoSingelMode, mode);
}

void SendingLibrary::CopyChlList(std::int32_t mode) const
{
    call(Function::CopyChlList, mode);
}

int SendingLibrary::Wizard1() const
{
    // An unbound wizard reads as 0, the same as a wizard that was not finished.
    return callForResult(Function::Wizard1, 0);
}

void SendingLibrary::SetInteractiveMode(std::int32_t on) const
{
    call(Function::SetInteractiveMode, on);
}

void SendingLibrary::SetInteractiveFrame(std::int32_t frame) const
{
    call(Function::SetInteractiveFrame, frame);
}

void SendingLibrary::CloseUsbPort() const
{
    call(Function::CloseUsbPort);
}

void SendingLibrary::SaveData(std::int32_t how) const
{
    call(Function::SaveData, how);
}
