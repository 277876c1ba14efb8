/*
 * Owns at most one playing window per control object: a text or program dialog, a video window or
 * a capture preview, chosen by the item's kind in CreateOneControl, which first destroys any
 * earlier window. Later calls go to whichever pointer is set and do nothing for missing windows.
 * The exception is Play with an attribute, which then posts WM_PLAYITEMDONE to the thread recorded
 * at creation. CreateOneControl therefore sets m_threadId and m_parent before anything else is
 * used.
 */
#include "ControlObject.h"

#include "DrawingObjects.h"
#include "FontFaceTable.h"
#include "MessageIds.h"
#include "PlaybackCodes.h"
#include "PlaybackPlatform.h"
#include "ShowTextDlg.h"
#include "TVCapFilter.h"
#include "TextCodec.h"
#include "VideoWnd.h"

#include <atomic>

namespace {

// Windows created by all control objects of the process; each new one would take
// control id 2024 plus the count before it.
std::atomic<int> g_createdWindows{0};

QRect toQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

} // namespace

CControlObject::CControlObject() = default;

CControlObject::~CControlObject()
{
    destroyWindows();
}

void CControlObject::destroyWindows()
{
    // The video window frees its resources while it is still alive, before its pointer is dropped.
    if (m_videoWindow)
        m_videoWindow->ReleaseResources();
    m_videoWindow.reset();
    m_textWindow.reset();
    m_tvWindow.reset();
}

int CControlObject::CreateOneControl(HWND parent, std::uint32_t threadId, WINDOWATTRIBUTE attribute)
{
    // These are stored before any window is made, so the item-done post and MovePlayWindow can
    // still use them when creation fails.
    m_attribute = attribute;
    m_parent = parent;
    m_threadId = threadId;
    // Dropping the earlier window first means a recreated control never holds two windows.
    destroyWindows();

    const QRect rect = toQRect(attribute.rcWindow);
    switch (attribute.nKind) {
    case PlayerKind::Text:
    case PlayerKind::Program: {
        // Text and program items share this dialog. Program mode is given only the file as its
        // program, while text mode gets the file and the effect.
        std::unique_ptr<CShowTextDlg> window = CShowTextDlg::create(parent, rect);
        if (!window)
            return 0;
        // The counter counts only windows that were actually created.
        ++g_createdWindows;
        window->shell().move(rect);
        window->shell().raise();
        window->SetThreadId(threadId);
        if (attribute.nKind == PlayerKind::Program) {
            window->SetExternalProgramMode(true);
            window->SetProgram(TextCodec::fromFixed(attribute.textBlock.szFile));
        } else {
            window->SetFileName(TextCodec::fromFixed(attribute.textBlock.szFile));
            window->SetEffect(rect, attribute.effectBlock);
        }
        m_textWindow = std::move(window);
        return 1;
    }
    case PlayerKind::Video: {
        std::unique_ptr<CVideoWnd> window = CVideoWnd::create(parent, rect);
        if (!window)
            return 0;
        ++g_createdWindows;
        window->move(rect);
        window->SetTextBlock(attribute.textBlock);
        window->SetThreadId(threadId);
        m_videoWindow = std::move(window);
        return 1;
    }
    case PlayerKind::Capture: {
        // The preview is made and shown, but creating it never reports success.
        if (std::unique_ptr<TVCapFilter> window = TVCapFilter::create(parent, rect)) {
            window->move(rect);
            ++g_createdWindows;
            m_tvWindow = std::move(window);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Fills the defaults: a 100 by 100 video window at the origin, empty file names, opaque text, text
// colour 0xFFFFFF on back colour 0, the static effect and speed 100.
void CControlObject::InitWinAttr(WINDOWATTRIBUTE& attribute)
{
    attribute.rcWindow = RECT{0, 0, 100, 100};
    attribute.nKind = PlayerKind::Video;
    WINDOWTEXTBLOCK& text = attribute.textBlock;
    text.rcContent = attribute.rcWindow;
    text.hGdiObject = 0;
    for (std::int32_t& value : text.anReserved)
        value = 0;
    text.szFile[0] = 0;
    text.szFile2[0] = 0;
    // The same font handle goes into both the text block and the effect block.
    const HFONT font =
        DrawingObjects::createFont(FontFaceTable::systemLogFont(FontFaceTable::SystemFont::IconTitle));
    text.hTextFont = font;
    text.nTextAlpha = 255;
    text.nReserved2 = 0;
    text.nVideoPlayMode = 0;
    WINDOWEFFECTBLOCK& effect = attribute.effectBlock;
    effect.hFont = font;
    effect.crBack = 0;
    effect.crText = 0xFFFFFF;
    effect.hPicture = 0;
    effect.nEffect = EffectId::Static;
    effect.szText[0] = 0;
    effect.bBackPicture = 0;
    effect.nSpeed = 100;
}

void CControlObject::Play(WINDOWATTRIBUTE attribute)
{
    if (m_tvWindow)
        return; // the preview plays through PreviewTV
    // The window is shown, moved and given the new text block and play mode before PlayItem, so
    // the item plays with these settings.
    if (m_videoWindow) {
        const QRect rect = toQRect(attribute.rcWindow);
        m_videoWindow->setVisible(true);
        m_videoWindow->move(rect);
        m_videoWindow->SetTextBlock(attribute.textBlock);
        m_videoWindow->SetFlashRect(rect);
        m_videoWindow->SetPlayMode(attribute.textBlock.nVideoPlayMode);
        m_videoWindow->PlayItem();
        return;
    }
    if (!m_textWindow) {
        // Nothing can play this item here (its window failed or its kind has none): it ends
        // at once so the caller's list moves on.
        PlaybackPlatform::instance().postThreadMessage(m_threadId, WM_PLAYITEMDONE, 0, 0);
        return;
    }
    CShowTextDlg& window = *m_textWindow;
    const QRect rect = toQRect(attribute.rcWindow);
    window.shell().raise();
    window.shell().setVisible(true);
    window.SetStopped(0);
    window.shell().move(rect);
    if (attribute.nKind == PlayerKind::Program) {
        window.SetProgram(TextCodec::fromFixed(attribute.textBlock.szFile));
        window.SetProgramMargins(attribute.textBlock.rcContent);
    } else
        window.SetFileName(TextCodec::fromFixed(attribute.textBlock.szFile));
    // Program items also receive the effect block here, which CreateOneControl does not give them.
    window.SetEffect(rect, attribute.effectBlock);
    window.StartEffect();
}

// Resumes whichever windows exist with the settings they already hold.
void CControlObject::Play()
{
    if (m_videoWindow)
        m_videoWindow->PlayItem();
    if (m_textWindow)
        m_textWindow->StartEffect();
}

void CControlObject::Pause()
{
    if (m_videoWindow)
        m_videoWindow->Pause();
    if (m_textWindow)
        m_textWindow->PauseEffect();
}

void CControlObject::Stop()
{
    if (m_videoWindow) {
        m_videoWindow->Stop();
        m_videoWindow->setVisible(false);
    }
    if (m_tvWindow) {
        m_tvWindow->StopPreview();
        m_tvWindow->setVisible(false);
    }
    if (!m_textWindow)
        return;
    // The effect is stopped before the dialog is hidden.
    m_textWindow->StopEffect();
    m_textWindow->shell().setVisible(false);
}

void CControlObject::MovePlayWindow(RECT rect)
{
    // The rectangle is recorded even when no window exists.
    m_attribute.rcWindow = rect;
    if (m_videoWindow)
        m_videoWindow->move(toQRect(rect));
    if (m_tvWindow)
        m_tvWindow->move(toQRect(rect));
    // The text window is moved only when a parent was given.
    if (m_textWindow && m_parent != 0) {
        TextWindowShell& shell = m_textWindow->shell();
        const QRect target = toQRect(rect);
        // The sizes are compared before the move, because afterwards they would always be equal.
        const bool resized = shell.rect().size() != target.size();
        shell.raise();
        shell.move(target);
        // A program is placed again on every move, while the text effect is laid out again only
        // when the size changed.
        if (m_textWindow->IsExternalProgramMode())
            m_textWindow->PlaceProgram(target);
        else if (resized)
            m_textWindow->OnSize();
    }
}

HWND CControlObject::GetSafeHwnd() const
{
    // The video window comes first, then the text window, then the preview; 0 when there is none.
    if (m_videoWindow)
        return m_videoWindow->GetSafeHwnd();
    if (m_textWindow)
        return m_textWindow->GetSafeHwnd();
    return m_tvWindow ? m_tvWindow->GetSafeHwnd() : 0;
}

void CControlObject::PreviewTV(int firstDevice, int secondDevice)
{
    if (!m_tvWindow)
        return;
    m_tvWindow->SetAudioDeviceIndex(firstDevice);
    m_tvWindow->SetVideoDeviceIndex(secondDevice);
    m_tvWindow->setVisible(true);
    // The preview runs only when its graph was built.
    if (m_tvWindow->BuildGraph())
        m_tvWindow->RunPreview();
}

void CControlObject::SetTVAttribute(TVATTRIBUTE attribute)
{
    if (!m_tvWindow)
        return;
    // A country or channel of 0 or below leaves the current setting unchanged.
    if (attribute.nCountryCode > 0)
        m_tvWindow->SetCountry(attribute.nCountryCode);
    if (attribute.nChannel > 0)
        m_tvWindow->SetChannel(attribute.nChannel);
    // Any nonzero input type is passed on as 1.
    m_tvWindow->SetInputType(attribute.nInputType == 0 ? 0 : 1);
}

void CControlObject::SetVolume(long volume)
{
    if (m_videoWindow)
        m_videoWindow->SetVolume(volume);
}

QStringList& CControlObject::FillAudioDevices()
{
    // The list is copied into a member so the returned reference outlives the call; it stays valid
    // until the next Fill call, which overwrites it. Without a preview the list is emptied.
    m_deviceNames = m_tvWindow ? *m_tvWindow->FillAudioDevices() : QStringList();
    return m_deviceNames;
}

QStringList& CControlObject::FillVideoDevices()
{
    m_deviceNames = m_tvWindow ? *m_tvWindow->FillVideoDevices() : QStringList();
    return m_deviceNames;
}
