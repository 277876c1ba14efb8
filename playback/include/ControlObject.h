#pragma once

#include "QuilletExport.h"
#include "WindowAttribute.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class CShowTextDlg;
class CVideoWnd;
class TVCapFilter;

// Plays one item at a time in a playback window that it creates inside a parent window:
// the caller creates the window once (CreateOneControl) and then plays item after item
// in it (Play with a new record each time). When an item has played to its end, message
// 1124 goes to the thread named at creation with the window's handle.
// The object and its window belong to the thread that called CreateOneControl, whose
// message loop runs the window's timers; every member is called on that thread.
// The object owns its window; it cannot be copied.
class QUILLET_EXPORT CControlObject
{
public:
    CControlObject();
    CControlObject(const CControlObject&) = delete;
    CControlObject& operator=(const CControlObject&) = delete;
    virtual ~CControlObject();

    // Replaces any window this object holds by one for the record's nKind: 1 for kinds
    // 0, 1 and 3 when the window was created, 0 otherwise, and 0 for kind 2 in every case.
    int CreateOneControl(HWND parent, std::uint32_t threadId, WINDOWATTRIBUTE attribute);
    // The library's defaults; the font in hTextFont and hFont (one handle) is the caller's.
    void InitWinAttr(WINDOWATTRIBUTE& attribute);
    // Shows and starts the window with the item of `attribute` (not kept).
    void Play(WINDOWATTRIBUTE attribute);
    // Plays the current item again (the text window restarts its frame timer).
    void Play();
    void Pause();
    // Stops and hides the window without destroying it.
    void Stop();
    void MovePlayWindow(RECT rect);
    // The window's handle; 0 when the object holds none.
    HWND GetSafeHwnd() const;

    // TV and capture preview only; nothing without a TV window.
    void PreviewTV(int firstDevice, int secondDevice);
    void SetTVAttribute(TVATTRIBUTE attribute);
    // Video window only; nothing without one.
    void SetVolume(long volume);
    QStringList& FillAudioDevices();
    QStringList& FillVideoDevices();

private:
    void destroyWindows();

    std::unique_ptr<CVideoWnd> m_videoWindow;
    std::unique_ptr<CShowTextDlg> m_textWindow;
    std::unique_ptr<TVCapFilter> m_tvWindow;
    WINDOWATTRIBUTE m_attribute{};
    HWND m_parent = 0;
    std::uint32_t m_threadId = 0;
    QStringList m_deviceNames;
};
