#pragma once

#include "OfficeSuite.h"

#include <QString>
#include <QStringList>

#include <functional>

class CTaviscoApp;
class FrameController;
class Prompter;

// The main frame's commands that need no dialog of their own: the sending library's
// dialogs and tools, DMX address writing, the USB test, network sending from the tool bar,
// compact mode, the lamp points, the language, and the outside programs of the tools menu.
// GUI thread only. It refers to, and does not own, the frame's logic, the application and
// the prompter.
class FrameCommands
{
public:
    // Starts `program` (absolute path) with `arguments`, hidden or shown; false with the
    // reason in `error` when it could not start. Tests install a recorder.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments, bool hidden,
                                       QString* error)>;

    FrameCommands(FrameController& frame, CTaviscoApp& app, Prompter& prompter);

    // Runs the command `id`; false when it is not one of these commands.
    bool run(int id);
    // Whether `id` is one of these commands.
    static bool handles(int id);

    // The command's state for its menu item or button.
    struct State
    {
        bool enabled = true;
        bool checkable = false;
        bool checked = false;
    };
    State state(int id) const;

    // The language commands: keeps `name` ("Chinese", "English", "Traditional") for the next
    // start and asks whether to start again now; Yes closes the program, which starts again.
    void OnLanguage(const QString& name);

    void setStarter(Starter starter) { m_start = std::move(starter); }
    // Where the word processor's page document is written (the user's cache by default).
    void setOfficePageFolder(const QString& folder) { m_officePageFolder = folder; }

    // Where a tool of the tools menu is looked for: each candidate program name in turn on
    // the search path, started with its arguments. Empty for another command (the office
    // suite's spreadsheet and word processor are looked for by OfficeSuite).
    struct Tool
    {
        QStringList candidates;
        QStringList arguments;
    };
    static Tool tool(int id);

private:
    void testUsb();
    void startNetSend();
    void startTool(int id);
    void startProgram(const QString& program, const QStringList& arguments, bool hidden,
                      const QString& shownName);
    void openProgramFolder();
    OfficeSuite::Start officeStart();

    FrameController& m_frame;
    CTaviscoApp& m_app;
    Prompter& m_prompter;
    Starter m_start;
    QString m_officePageFolder;
};
