#pragma once

#include <QToolBar>

// The tool bar class of the main frame and the tool frame: a plain tool bar. GUI thread only.
class CMyToolBar final : public QToolBar
{
    Q_OBJECT
public:
    explicit CMyToolBar(QWidget* parent = nullptr) : QToolBar(parent) {}
};
