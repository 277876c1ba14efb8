#pragma once

#include "ChildRun.h"
#include "LanguageCatalog.h"
#include "Prompter.h"
#include "PropertyPanelStack.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "ViewFakes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

// The view and its property panels in English over a copy of the program folder, every dialog
// scripted, for tests that compose a program as the operator does and hand it to the main
// program (m_run: a test run of twelve pictures from the program folder, traced).
class PanelsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.prepare());
        m_catalog.selectLanguage(path("bin/"), 0x0409);
        m_catalog.loadLanguage(QStringLiteral("English"));
        LanguageCatalog::install(&m_catalog);
        Prompter::install(&m_prompter);
        m_view.OnInitialUpdate();
        m_panels = std::make_unique<PropertyPanelStack>(m_view, m_view.previews(), PanelHooks{});
        m_view.setPanels(m_panels.get());
    }
    void TearDown() override
    {
        m_panels.reset();
        m_view.StopPreviews();
        Prompter::install(nullptr);
        LanguageCatalog::install(nullptr);
        EXPECT_EQ(m_prompter.unansweredCount(), 0u);
    }

    QString path(const char* name) const { return m_run.path(QLatin1String(name)); }
    // Types `text` as the operator does: the field's text and its edit signal.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }

    // Three seconds of play, one picture every 250 ms.
    static constexpr int kPictures = 12;
    ChildRun m_run{ChildRun::Setup()
                       .workingIn(QStringLiteral("bin"))
                       .tracing()
                       .playing(kPictures)
                       .logging(kCorvaneInfo)};
    LanguageCatalog m_catalog;
    ScriptedPrompter m_prompter;
    FakeOutput m_output;
    FakeFrame m_frame;
    CTaviscoView m_view{m_output, m_frame};
    std::unique_ptr<PropertyPanelStack> m_panels;
};
