#include "ControlObject.h"

#include "DrawingObjects.h"
#include "FontFaceTable.h"
#include "MessageIds.h"
#include "PlaybackPlatform.h"
#include "ShowTextDlg.h"

#include <atomic>

namespace {

enum Kind
{
    kVideoKind = 0,
    kTextKind = 1,
    kTvKind = 2,
    kProgramKind = 3,
};

// Windows created by all control objects of the process; each new one would take
// control id 2024 plus the count before it.
std::atomic<int> g_createdWindows{0};

QRect toQRect(const PlayRect& rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

QString pathOf(const char16_t (&path)[kPlayPathLength])
{
    int length = 0;
    while (length < kPlayPathLength && path[length] != 0)
        ++length;
    return QString::fromUtf16(path, length);
}

} // namespace

CControlObject::CControlObject() = default;

CControlObject::~CControlObject()
{
    destroyWindows();
}

void CControlObject::destroyWindows()
{
    m_textWindow.reset();
}

int CControlObject::CreateOneControl(HWND parent, std::uint32_t threadId, WINDOWATTRIBUTE attribute)
{
    m_attribute = attribute;
    m_parent = parent;
    m_threadId = threadId;
    destroyWindows();

    const QRect rect = toQRect(attribute.rcWindow);
    switch (attribute.nKind) {
    case kTextKind:
    case kProgramKind: {
        std::unique_ptr<CShowTextDlg> window = CShowTextDlg::create(parent, rect);
        if (!window)
            return 0;
        ++g_createdWindows;
        window->shell().move(rect);
        window->shell().raise();
        window->SetThreadId(threadId);
        if (attribute.nKind == kProgramKind) {
            window->SetExternalProgramMode(true);
            window->SetProgram(pathOf(attribute.textBlock.szFile));
        } else {
            window->SetFileName(pathOf(attribute.textBlock.szFile));
            window->SetEffect(rect, attribute.effectBlock);
        }
        m_textWindow = std::move(window);
        return 1;
    }
    case kVideoKind: // the video window comes with the media player
    case kTvKind:    // the capture preview never reports success
    default:
        return 0;
    }
}

void CControlObject::InitWinAttr(WINDOWATTRIBUTE& attribute)
{
    attribute.rcWindow = PlayRect{0, 0, 100, 100};
    attribute.nKind = 0;
    WINDOWTEXTBLOCK& text = attribute.textBlock;
    text.rcContent = attribute.rcWindow;
    text.hGdiObject = 0;
    for (std::int32_t& value : text.anReserved)
        value = 0;
    text.szFile[0] = 0;
    text.szFile2[0] = 0;
    const HFONT font = DrawingObjects::createFont(FontFaceTable::systemLogFont(FontFaceTable::SystemFont::IconTitle));
    text.hTextFont = font;
    text.nTextAlpha = 255;
    text.nReserved2 = 0;
    text.nVideoPlayMode = 0;
    WINDOWEFFECTBLOCK& effect = attribute.effectBlock;
    effect.hFont = font;
    effect.crBack = 0;
    effect.crText = 0xFFFFFF;
    effect.hPicture = 0;
    effect.nEffect = 4000;
    effect.szText[0] = 0;
    effect.bBackPicture = 0;
    effect.nSpeed = 100;
}

void CControlObject::Play(WINDOWATTRIBUTE attribute)
{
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
    if (attribute.nKind == kProgramKind)
        window.SetProgram(pathOf(attribute.textBlock.szFile));
    else
        window.SetFileName(pathOf(attribute.textBlock.szFile));
    window.SetEffect(rect, attribute.effectBlock);
    window.StartEffect();
}

void CControlObject::Play()
{
    if (m_textWindow)
        m_textWindow->StartEffect();
}

void CControlObject::Pause()
{
    if (m_textWindow)
        m_textWindow->PauseEffect();
}

void CControlObject::Stop()
{
    if (!m_textWindow)
        return;
    m_textWindow->StopEffect();
    m_textWindow->shell().setVisible(false);
}

void CControlObject::MovePlayWindow(PlayRect rect)
{
    m_attribute.rcWindow = rect;
    if (m_textWindow && m_parent != 0) {
        TextWindowShell& shell = m_textWindow->shell();
        const QRect target = toQRect(rect);
        const bool resized = shell.rect().size() != target.size();
        shell.raise();
        shell.move(target);
        if (resized)
            m_textWindow->OnSize();
    }
}

HWND CControlObject::GetSafeHwnd() const
{
    return m_textWindow ? m_textWindow->GetSafeHwnd() : 0;
}

void CControlObject::PreviewTV(int, int)
{
}

void CControlObject::SetTVAttribute(TVATTRIBUTE)
{
}

void CControlObject::SetVolume(long)
{
}

QStringList& CControlObject::FillAudioDevices()
{
    m_deviceNames.clear();
    return m_deviceNames;
}

QStringList& CControlObject::FillVideoDevices()
{
    m_deviceNames.clear();
    return m_deviceNames;
}
