#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>

// The placeholder on the program view that carries the view's tool frame (CToolFrm): the
// frame is made with the static and, at the view's first update, put at the static's offsets
// as a child of the static's parent. The frame's maker is given by the view, which knows the
// frame's class.
// The frame belongs to the static until placed, then to the static's parent (Qt parents).
// GUI thread only.
class CDockStatic : public QLabel
{
    Q_OBJECT
public:
    // Makes a frame window as a child of the given widget, hidden.
    using ToolFrameMaker = std::function<QWidget*(QWidget* parent)>;

    explicit CDockStatic(const ToolFrameMaker& makeToolFrame, QWidget* parent = nullptr);

    // Shows the static and places the frame as a child of its parent: the static's own
    // rectangle (0, 0, width, height) widened by 62 on the left, 24 at the top, 45 on the
    // right and 28 at the bottom, in the parent's coordinates.
    void PlaceToolFrame();

    // The frame (nullptr when the maker made none or it was destroyed).
    QWidget* GetToolFrm() const { return m_toolFrm; }

private:
    QPointer<QWidget> m_toolFrm;
};
