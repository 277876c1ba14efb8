#pragma once

#include "FrameView.h"

// A frame view without tree or play engine: it holds the program and its two colours,
// never plays, and shows nothing, so the frame's logic runs without the program view.
// GUI thread only.
class ProgramHolderView final : public FrameView
{
public:
    bool isPlaying() const override { return false; }
    const CProgramData& program() const override { return m_program; }
    COLORREF screenBack() const override { return m_screenBack; }
    COLORREF trackerFrame() const override { return m_trackerFrame; }

    void discardProgram() override;
    void loadProgram(CProgramData program, COLORREF screenBack, COLORREF trackerFrame,
                     bool noSelection) override;
    // The holder shows no pages: every page it adds starts at the origin.
    void AddPage(int direction) override;
    void ShowPropertyPanel(int) override {}
    bool ResizePage(int page, int width, int height) override;

    void StopForExit() override {}
    void StopOnClose() override {}
    void RestartPlay() override {}
    void StopForTest() override {}

    bool noSelection() const { return m_noSelection; }

private:
    CProgramData m_program;
    COLORREF m_screenBack = 0x00000000;
    COLORREF m_trackerFrame = 0x00FF0000;
    bool m_noSelection = true;
};
