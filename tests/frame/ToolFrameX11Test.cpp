// The program view's tool frame on a real window of a private X server: placed over the view
// at the dock static's offsets, below it the tree, and drawn there on the screen.
#include "CDockStatic.h"
#include "CToolFrm.h"
#include "PrivateDisplayMain.h"
#include "PrivateXServer.h"
#include "ProgramTreeWidget.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "ViewFakes.h"

#include <QApplication>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace {

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

class ToolFrameOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!privateDisplay())
            GTEST_SKIP() << privateDisplayMissing().toStdString();
        Prompter::install(&m_prompter);
    }
    void TearDown() override { Prompter::install(nullptr); }

    ScriptedPrompter m_prompter;
    FakeOutput m_output;
    FakeFrame m_frame;
    CTaviscoView m_view{m_output, m_frame};
};

TEST_F(ToolFrameOnX, SitsAtTheDockStaticsOffsetsInTheViewAndIsDrawnThere)
{
    ProgramTreeWidget form(m_view, [this](ProgramTreeWidget& owner, QWidget* parent) -> QWidget* {
        auto* tools = new CToolFrm(m_view, owner, parent);
        if (tools->OnCreate() == 0)
            return tools;
        delete tools;
        return nullptr;
    });
    form.move(40, 30);
    form.show();
    ASSERT_TRUE(runUntil([&form] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    auto* tools = form.findChild<CToolFrm*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->isVisible()) << "not before the view's first update";

    form.ShowToolFrame();
    EXPECT_EQ(tools->parentWidget(), &form);
    EXPECT_FALSE(tools->isWindow());
    ASSERT_TRUE(tools->isVisible());
    // (0, 0) to the static's size, widened by 62 left, 24 top, 45 right and 28 bottom.
    const QSize dock = form.dockStatic()->size();
    const QRect expected(62, 24, dock.width() + 45 - 62, dock.height() + 28 - 24);
    EXPECT_EQ(tools->geometry(), expected);
    EXPECT_GE(form.tree()->geometry().top(), expected.bottom() + 1) << "the frame covers no part of the tree";

    // The X server shows the frame's own picture at that place of the window.
    const QImage own = tools->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            colours.insert(own.pixel(x, y) & 0xFFFFFF);
    ASSERT_GT(colours.size(), 4u) << "the bar shows its button pictures";
    const QRect onScreen(form.mapToGlobal(expected.topLeft()), expected.size());
    QImage screen;
    EXPECT_TRUE(runUntil([&] {
        screen = privateDisplay()->grab(onScreen);
        return samePixels(screen, own);
    })) << "the screen at "
        << onScreen.x() << "," << onScreen.y() << " does not show the tool frame";

    // Moved with its view, it stays at its place in the view.
    form.move(120, 80);
    ASSERT_TRUE(runUntil([&form] { return form.geometry().topLeft() == QPoint(120, 80); }));
    const QRect moved(form.mapToGlobal(expected.topLeft()), expected.size());
    EXPECT_TRUE(runUntil([&] { return samePixels(privateDisplay()->grab(moved), own); }));
}

} // namespace
