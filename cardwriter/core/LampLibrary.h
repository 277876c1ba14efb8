#pragma once

#include "LightInfo.h"

#include <QString>

#include <vector>

// The lamp-type library file (Light.dat) as the card tool keeps it: read when the
// schedule dialog opens and written back when it closes, but only when the tool changed
// the list, so a file written by the lamp-type plug-in is never rewritten needlessly.
// GUI thread only.
class LampLibrary
{
public:
    explicit LampLibrary(QString path);

    // Reads the file when it exists and is not empty. False when it was damaged: the
    // records read completely are kept.
    bool load();
    // Writes the list when it differs from what was read and is not empty. Returns an
    // empty string on success (or when nothing needed writing), else why it failed.
    QString saveIfChanged();

    const std::vector<LightInfo>& lights() const { return m_lights; }
    std::vector<LightInfo>& lights() { return m_lights; }
    QString path() const { return m_path; }

private:
    QString m_path;
    std::vector<LightInfo> m_lights;
    std::vector<LightInfo> m_asRead;
};
