#pragma once

#include "MainFrameFactory.h"

#include <QWidget>

// Stands where the main frame will be: a plain window titled "Corvane" that can be shown,
// marked and brought back by a second start. GUI thread only.
class PlaceholderFrame final : public QWidget, public MainFrameWindow
{
    Q_OBJECT
public:
    PlaceholderFrame();

    void show() override;
    void setInstanceMark(const char* name, int value) override;
    void restoreNormal() override;
};

class PlaceholderFrameFactory final : public MainFrameFactory
{
public:
    std::unique_ptr<MainFrameWindow> create(CTaviscoApp& app, CTaviscoDoc& document,
                                            const QStringList& commandLine) override;
};
