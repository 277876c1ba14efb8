#pragma once

#include "LightInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

// The plug-in's lamp-type library: the driver-IC name list and the lamp types, read from
// Light.dat once and rewritten after every change. Owns its records. Used on the host's
// user-interface thread only.
class CRavendoApp
{
public:
    // `dataDirectory` is the folder that holds Light.dat (the plug-in's own folder).
    explicit CRavendoApp(const QString& dataDirectory);

    void InitIcNames();
    // Fills the library from Light.dat, or with the two default types when there is no
    // usable file. Never writes.
    void LoadLights();
    void AddDefaultLights();
    // Rewrites Light.dat from the library; an empty library writes nothing. Returns an
    // empty string on success, else why the file could not be written (the library keeps
    // its contents either way).
    QString SaveLights() const;

    // Position of `name` in the IC name list, or -1.
    int FindIcIndex(const QString& name) const;

    const QStringList& icNames() const { return m_icNames; }
    std::vector<LightInfo>& lights() { return m_lights; }
    const std::vector<LightInfo>& lights() const { return m_lights; }
    QString lightDatPath() const;
    // Why the last LoadLights could not read Light.dat whole or found no lamp type in it,
    // naming the file; empty when it read lamp types from it or there was none.
    const QString& loadError() const { return m_loadError; }

private:
    QString m_directory;
    QStringList m_icNames;
    std::vector<LightInfo> m_lights;
    QString m_loadError;
};
