#pragma once

#include "ItemDoneNotice.h"
#include "Region.h"
#include "Surface.h"
#include "TextWindowShell.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

// The static text control: shows one effect block the way the text window does, but as a
// control inside another window. Content and frame pictures are built once per item; a
// timer of its own, nSpeed milliseconds apart, steps the effect; while its background is
// opaque the control takes the shape of its frame without the background colour.
// Renderer A (4000-4008, 4100-4104) shows each step; renderer B (4001-4008, 4100-4104)
// draws it for the next presentation and ends a finished move or scan with message 1124.
// Created, used and destroyed on the thread that owns its window; it owns the picture and
// font handles it holds.
class CShowTxt final : public TextWindowShell::Listener
{
public:
    static constexpr int kTimer = 1;
    static constexpr int kNotifyRetryTimer = 2;

    // The control at `rect` of `parent` (parent client coordinates), its pictures built;
    // null when the platform gives no window there.
    static std::unique_ptr<CShowTxt> create(HWND parent, const QRect& rect);
    ~CShowTxt() override;

    CShowTxt(const CShowTxt&) = delete;
    CShowTxt& operator=(const CShowTxt&) = delete;

    HWND GetSafeHwnd() const { return m_shell->handle(); }

    // Takes a new item: `rect` is kept for the item, the block copied (the control owns its
    // picture and font from now on), and its first step drawn.
    void SetEffect(const WINDOWEFFECTBLOCK& effect, const RECT& rect);
    // At most 255 characters are kept.
    void SetText(const QString& text);
    // Keeps a copy of `picture` as the background picture.
    void SetPicture(HBITMAP picture);
    static HBITMAP CopyBitmap(HBITMAP picture);
    // 0xFFFFFFFF asks for the colour with the colour chooser.
    void SetBackColor(COLORREF colour);
    // Asks for the text font and colour with the font chooser.
    void ChooseTextFont();
    void SetEffectId(int effectId) { m_effect.nEffect = effectId; }
    void SetThreadId(std::uint32_t threadId) { m_dwThreadId = threadId; }
    void SetStopped(int stopped) { m_bStopped = stopped; }
    QString GetText() const;
    void StartEffect();
    void StopEffect();

    // The window's size changed: unless stopped, the pictures are built anew.
    void OnSize();
    void CreateBuffers();
    // Builds the content picture: 1 background (colour or picture), 2 background and
    // text, 0 the text alone.
    void DrawContent(int contentType);
    void PresentFrame();
    void ShapeToContent(const Surface& shown);
    void RenderStepA(int effectId);
    void RenderStepB(int effectId);

    // The pixels of `picture` whose colour is not `background`.
    static Region backgroundMask(const Surface& picture, COLORREF background);

    // TextWindowShell::Listener
    void onTimer(int timerId) override;
    void onLeftButtonDown(const QPoint& clientPoint) override;

    int tickCount() const { return m_nTick; }
    const WINDOWEFFECTBLOCK& effect() const { return m_effect; }
    const Surface& contentPicture() const { return m_dcContent; }
    const Surface& framePicture() const { return m_dcFrame; }

private:
    enum class Step
    {
        Drawn,
        Finished,
        None,
    };

    CShowTxt() = default;
    int clientWidth() const { return m_rcClient.width(); }
    int clientHeight() const { return m_rcClient.height(); }
    Step renderStep(int effectId, bool rendererB);
    void renderClock(int effectId);
    Step moveStep(int effectId);
    void copyToFrame(const QPoint& to, const QSize& size, const QPoint& from);
    void paint();
    void releaseItemObjects();

    std::unique_ptr<TextWindowShell> m_shell;
    WINDOWEFFECTBLOCK m_effect{};
    QRect m_rcClient;
    int m_nContentWidth = 0;
    int m_nContentHeight = 0;
    Surface m_dcContent;
    Surface m_dcFrame;
    int m_nTick = 0;
    int m_bContentChanged = 1;
    int m_nLastTextHeight = 0;
    int m_nFixedTextLen = 0;
    std::uint32_t m_dwThreadId = 0;
    int m_nHoldCount = 0;
    int m_bStopped = 0;
    RECT m_rcEffect{};
    Surface m_dcSpare; // cleared with the others, green while the background is opaque
    ItemDoneNotice m_notice{kNotifyRetryTimer};
};
