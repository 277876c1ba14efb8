#pragma once

#include "LogFont.h"

#include <QString>
#include <QStringList>

class QThread;

// The one place where the face names the system's records carry ("宋体", "System",
// "MS Sans Serif", ...) become installed font families, and where the system fonts the
// programs ask for (icon title, default GUI, message font) are described.
// Any thread (a QGuiApplication must exist).
namespace FontFaceTable {

// Builds the tables and fontconfig's state on the calling thread: the programs and the
// tests' mains call it on the GUI thread right after making their QGuiApplication, so
// no worker that makes the first fonts ever initialises them. Later calls do nothing.
void prepare();
// The thread that built the tables; nullptr before anything asked for them.
const QThread* tableThread();

// The families to try for a face, best first; the last one always covers Chinese text.
QStringList familiesFor(const QString& face, int charSet);

enum class SystemFont
{
    IconTitle,  // the font of icon titles, also the playback windows' default text font
    DefaultGui, // the default font of dialogs and controls
    Message,    // the font of message boxes (non-client metrics)
    System,     // the "System" font of dialog templates
};

LogFont systemLogFont(SystemFont which);

} // namespace FontFaceTable
