#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

class CMyToolBar;
class CTaviscoView;
class ProgramTreeWidget;

// The program view's tool frame: one tool bar with the page menu, window menu, delete, move-up
// and a spare button, each forwarded to the program view. It is made by the view's dock
// static and placed over the view beside it. GUI thread only; the tool bar is its child, and
// the view and its form outlive it.
class CToolFrm final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageMenu = 12347;
    static constexpr int kWindowMenu = 32771;
    static constexpr int kDeleteSelected = 32772;
    static constexpr int kMoveUp = 12345;
    static constexpr int kNothing = 12346;
    // The buttons' commands, in their order on the bar.
    static constexpr int kButtons[] = {kPageMenu, kWindowMenu, kDeleteSelected, kMoveUp, kNothing};

    // The picture of a button's command; a null icon means the picture is missing.
    using Images = std::function<QIcon(int command)>;

    CToolFrm(CTaviscoView& view, ProgramTreeWidget& form, QWidget* parent = nullptr);

    // Builds the tool bar with its five buttons. When a button's picture is missing it shows
    // "create toolfrm faild!" and returns -1 (the frame is then not to be used); else 0.
    // Without `images` the buttons take the style's pictures.
    int OnCreate(const Images& images = Images());
    // Runs a button's command on the view.
    void OnCommand(int id);
    // Shows or hides the tool bar at once.
    void ShowToolBar(bool show);
    CMyToolBar* toolBar() const { return m_toolBar; }

private:
    CTaviscoView& m_view;
    ProgramTreeWidget& m_form;
    CMyToolBar* m_toolBar = nullptr; // Qt child, made by OnCreate
};
