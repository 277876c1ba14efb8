#pragma once

#include <QString>

class Prompter;

// Shows one of the plug-in's fixed texts in a box with an OK button, titled with the
// plug-in's name as the dialogs give no caption of their own. GUI thread only.
void showRavendoMessage(Prompter& prompter, const QString& text);
