#pragma once

#include <QStringList>

#include <memory>

class CTaviscoApp;
class CTaviscoDoc;

// The main window as start-up and the single-instance request see it. GUI thread only.
class MainFrameWindow
{
public:
    virtual ~MainFrameWindow() = default;

    // Shows the window and brings its contents up to date.
    virtual void show() = 0;
    // Marks the window as the running instance's main window (a named property).
    virtual void setInstanceMark(const char* name, int value) = 0;
    // Another start asked for this instance: back to its normal placement (not minimised)
    // and not top-most, without moving or sizing it.
    virtual void restoreNormal() = 0;
    // A close (a termination signal) was asked for before the window was first shown: start-up
    // ends there instead of showing it.
    virtual bool closeRequested() const { return false; }
};

// Creates the main frame and its view for the document and processes the command line,
// as the document template does. GUI thread only.
class MainFrameFactory
{
public:
    virtual ~MainFrameFactory() = default;

    // The created frame, or null when the command line cannot be processed (start-up ends).
    virtual std::unique_ptr<MainFrameWindow> create(CTaviscoApp& app, CTaviscoDoc& document,
                                                    const QStringList& commandLine) = 0;
};
