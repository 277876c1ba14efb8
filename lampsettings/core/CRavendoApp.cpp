#include "CRavendoApp.h"

#include "IcNames.h"
#include "LightDatFile.h"
#include "RavendoLog.h"

#include <QDir>

CRavendoApp::CRavendoApp(const QString& dataDirectory) : m_directory(dataDirectory) {}

void CRavendoApp::InitIcNames()
{
    m_icNames = IcNames::all();
}

void CRavendoApp::LoadLights()
{
    const QString path = lightDatPath();
    const LightDatFile::ReadResult file = LightDatFile::read(path);
    m_loadError.clear();
    switch (file.state) {
    case LightDatFile::ReadState::Missing:
    case LightDatFile::ReadState::Empty:
        AddDefaultLights();
        return;
    case LightDatFile::ReadState::Unreadable:
        // As without a file, and said: the thing there is not a lamp library.
        m_loadError = QStringLiteral("%1 could not be read (%2); the two default lamp types are used.")
                          .arg(path, file.content.error);
        qCWarning(lcRavendo).noquote() << m_loadError;
        AddDefaultLights();
        return;
    case LightDatFile::ReadState::Damaged:
        // Keep what was read whole; the rest of the file cannot be trusted.
        m_loadError = QStringLiteral("%1 could not be read whole (%2); %3 lamp types were kept from it.")
                          .arg(path, file.content.error)
                          .arg(file.content.lights.size());
        qCWarning(lcRavendo).noquote() << m_loadError;
        break;
    case LightDatFile::ReadState::Read:
        if (file.content.count <= 0) {
            // The library stays empty, as such a file asks, but not without a word: the host
            // falls back to its own lamp types, and a count below 0 is no count at all.
            m_loadError = file.content.count == 0
                              ? QStringLiteral("%1 holds no lamp types (its record count is 0); the lamp "
                                               "list is empty.")
                                    .arg(path)
                              : QStringLiteral("%1 gives %2 as its number of lamp types, which is no "
                                               "number of records; no lamp type is read from it and the "
                                               "lamp list is empty.")
                                    .arg(path)
                                    .arg(file.content.count);
            qCWarning(lcRavendo).noquote() << m_loadError;
        }
        break;
    }
    m_lights.insert(m_lights.end(), file.content.lights.begin(), file.content.lights.end());
}

void CRavendoApp::AddDefaultLights()
{
    const std::vector<LightInfo> defaults = defaultLights();
    m_lights.insert(m_lights.end(), defaults.begin(), defaults.end());
}

QString CRavendoApp::SaveLights() const
{
    if (m_lights.empty())
        return {};
    const QString error = LightDatFile::write(lightDatPath(), m_lights);
    if (!error.isEmpty())
        qCWarning(lcRavendo).noquote() << "cannot write" << lightDatPath() << ":" << error;
    return error;
}

int CRavendoApp::FindIcIndex(const QString& name) const
{
    return m_icNames.indexOf(name);
}

QString CRavendoApp::lightDatPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("Light.dat"));
}
