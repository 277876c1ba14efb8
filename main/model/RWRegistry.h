#pragma once

#include "Registry.h"

// The program's options, one static getter and setter per option or group, kept under
// "Software\Tavisco\" in the user's option store. A getter returns TRUE only when every value
// of its group was read; it stops at the first missing value, so the values before it are
// already stored and the rest keep what the caller put there (the caller's default). A setter
// creates the key and returns TRUE only when every value was written. Each call opens and
// closes its own key. User-interface thread (the store itself is thread-safe).
class CRWRegistry
{
public:
    virtual ~CRWRegistry() = default;

    static constexpr const char* OptionKey = "Software\\Tavisco\\Option\\";
    static constexpr const char* WndRectKey = "Software\\Tavisco\\WndRect\\";
    static constexpr const char* MainRectKey = "Software\\Tavisco\\MainRect\\";
    static constexpr const char* NetRectKey = "Software\\Tavisco\\NetRect\\";
    static constexpr const char* ColorSeqKey = "Software\\Tavisco\\ColorSeq\\";

    static BOOL GetAutoHidePlayWindow(BOOL& hide);
    static BOOL SetAutoHidePlayWindow(BOOL hide);
    static BOOL GetAutoMini(BOOL& mini);
    static BOOL SetAutoMini(BOOL mini);
    static BOOL GetAutoOpenAndCloseSoftware(BOOL& enabled, DWORD& openTime, DWORD& closeTime);
    static BOOL SetAutoOpenAndCloseSoftware(BOOL enabled, DWORD openTime, DWORD closeTime);
    static BOOL GetAutoPlayProgram(BOOL& play);
    static BOOL SetAutoPlayProgram(BOOL play);
    static BOOL GetAutoRestartComputer(BOOL& enabled, DWORD& time);
    static BOOL SetAutoRestartComputer(BOOL enabled, DWORD time);
    static BOOL GetAutoRestartSoftware(BOOL& enabled, DWORD& time);
    static BOOL SetAutoRestartSoftware(BOOL enabled, DWORD time);
    static BOOL GetAutoRun(BOOL& run);
    // Also writes or removes the desktop's automatic-start entry for this program (its outcome
    // does not change the result).
    static BOOL SetAutoRun(BOOL run);
    static BOOL GetAutoShutdownComputer(BOOL& enabled, DWORD& time);
    static BOOL SetAutoShutdownComputer(BOOL enabled, DWORD time);
    static BOOL GetAutoStartNetModeSend(BOOL& start);
    static BOOL SetAutoStartNetModeSend(BOOL start);
    static BOOL GetChildMouseMove(BOOL& movable);
    static BOOL SetChildMouseMove(BOOL movable);
    static BOOL GetChildTop(BOOL& top);
    static BOOL SetChildTop(BOOL top);
    static BOOL GetShowCtrl(BOOL& compact);
    static BOOL SetShowCtrl(BOOL compact);
    static BOOL GetDaliyMode(BOOL& daily); // stored names: the option is "bDaliyMode", spelt so
    static BOOL SetDaliyMode(BOOL daily);
    // These three getters create the Option key when it is missing.
    static BOOL GetDoubleScreenMode(DWORD& mode);
    static BOOL SetDoubleScreenMode(DWORD mode);
    static BOOL GetInteractiveFrame(DWORD& frame);
    static BOOL SetInteractiveFrame(const DWORD& frame);
    static BOOL GetNoSingelMode(DWORD& mode); // stored names: the option is "dnNoSingelMode"
    static BOOL SetNoSingelMode(DWORD mode);
    static BOOL GetInteractiveMode(BOOL& on);
    static BOOL SetInteractiveMode(BOOL on);
    static BOOL GetRecordFrameRate(DWORD& rate);
    static BOOL SetRecordFrameRate(DWORD rate);
    static BOOL GetRecordPath(QString& path);
    static BOOL SetRecordPath(const QString& path);
    static BOOL GetRestore(BOOL& restore);
    static BOOL SetRestore(BOOL restore);
    static BOOL GetSendQueMode(BOOL& on);
    static BOOL SetSendQueMode(BOOL on);
    static BOOL SetManlualColse(BOOL manual); // stored name: the option is "bManlualColse"
    static BOOL GetWndRect(int& posX, int& posY, int& width, int& height);
    static BOOL SetWndRect(int& posX, int& posY, int& width, int& height);
    static BOOL GetMainRect(int& posX, int& posY);
    static BOOL SetMainRect(int& posX, int& posY);
    static BOOL GetNetRect(int& posX, int& posY, int& width, int& height, int& card, int& frame);
    static BOOL SetNetRect(int& posX, int& posY, int& width, int& height, int& card, int& frame);
    static BOOL GetColorSeq(int& c1, int& c2, int& c3, int& c4);
    static BOOL SetColorSeq(int& c1, int& c2, int& c3, int& c4);

    // The output window's rectangle as its creation uses "WndRect": 100,100,400,300 unless all
    // four values are stored; a position beyond 1280 by 1024 becomes 100,100 with the stored size.
    static RECT LoadOutputRect();
    // Stores the output window's rectangle as the close does: an empty rectangle as 0,0 with
    // size 300 by 200, a width above 1500 or height above 1300 as size 300 by 200 at its place.
    static BOOL SaveOutputRect(const RECT& screen);
    // The main window's position: "MainRect", else right of and level with the output
    // window's bottom edge (output right + 50, output bottom).
    static POINT LoadMainPosition(const RECT& output);
    // Stores the main window's position, a coordinate below 0 or above 1500 as 100.
    static BOOL SaveMainPosition(int left, int top);
};
