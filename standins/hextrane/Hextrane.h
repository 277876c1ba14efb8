#pragma once

// Hextrane: the project's stand-in for the outside sending-card library.
//
// It SENDS NOTHING TO ANY CARD: it has no card protocol, no network or USB output and no
// dialogs. It exports the thirty functions that the main program binds, under their plain
// C names, remembers what it was told so that the values a caller reads back stay
// consistent, reads area.cfg from its own folder when told UpdateAreaRect, and, when the
// environment variable HEXTRANE_TRACE names a file, appends one line per call there
// (format in CallTrace.h) so that whole-program tests can see what the main program asked.
//
// Every argument and result is 32 bits. The callers make every call from their
// user-interface thread; the library is nevertheless safe to call from any thread.

#include <cstdint>

#define HEXTRANE_EXPORT extern "C" __attribute__((visibility("default")))

HEXTRANE_EXPORT int TestUSBConnect();       // 0 = USB card connected; always 1 here
HEXTRANE_EXPORT void ShowHardwareSetDlg();  // no dialog here
HEXTRANE_EXPORT void SetSendMode(int mode); // 0 video card, 1 network card
HEXTRANE_EXPORT void ShowSetBrightnessDlg();
HEXTRANE_EXPORT void ShowSendSetDlg();
HEXTRANE_EXPORT int GetSendMode();         // the mode last set, 0 at load
HEXTRANE_EXPORT int GetNetIsSending();     // BOOL
HEXTRANE_EXPORT int GetNetSendFrameRate(); // nominal rate while sending, else 0
HEXTRANE_EXPORT void StartNetSend();
HEXTRANE_EXPORT void StopNetSend();
HEXTRANE_EXPORT void UpdateAreaRect(); // reads area.cfg from the library's folder
HEXTRANE_EXPORT void ShowReportDlg();
HEXTRANE_EXPORT void ShowReadWriteAddDlg();
HEXTRANE_EXPORT void ShowHardwareUpdateDlg();
HEXTRANE_EXPORT void ShowDmxCheckDlg();
HEXTRANE_EXPORT void ShowDmxConsole();
HEXTRANE_EXPORT void SendInfoToUSB();
HEXTRANE_EXPORT void ShowDMXWriteDlg(int chipCode);
HEXTRANE_EXPORT void SetProgramStart(int started);       // BOOL
HEXTRANE_EXPORT void SendOneFrame(std::uint32_t colour); // COLORREF 0x00BBGGRR
HEXTRANE_EXPORT void StartRecord();                      // restarts the frame count
HEXTRANE_EXPORT void StopRecord();
HEXTRANE_EXPORT int GetRecordFrameCount();       // SendOneFrame frames while recording
HEXTRANE_EXPORT void SetNoSingelMode(int mode);  // bound name: the program binds this spelling
HEXTRANE_EXPORT void CopyChlList(int mode);      // double-screen mode 0 or 1
HEXTRANE_EXPORT int Wizard1();                   // 0: there is no wizard to finish
HEXTRANE_EXPORT void SetInteractiveMode(int on); // BOOL
HEXTRANE_EXPORT void SetInteractiveFrame(int frame);
HEXTRANE_EXPORT void CloseUsbPort();
HEXTRANE_EXPORT void SaveData(int how); // nothing to save here
