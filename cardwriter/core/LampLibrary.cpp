/*
 * Loads the lamp list through LightDatFile and keeps a copy as read, which saveIfChanged compares
 * against so that only a changed, non-empty list is written.
 */
#include "LampLibrary.h"

#include "LightDatFile.h"

LampLibrary::LampLibrary(QString path) : m_path(std::move(path)) {}

bool LampLibrary::load()
{
    const LightDatFile::ReadResult result = LightDatFile::read(m_path);
    m_lights.clear();
    if (result.state == LightDatFile::ReadState::Read || result.state == LightDatFile::ReadState::Damaged)
        m_lights = result.content.lights;
    m_asRead = m_lights;
    return result.state != LightDatFile::ReadState::Damaged &&
           result.state != LightDatFile::ReadState::Unreadable;
}

QString LampLibrary::saveIfChanged()
{
    if (m_lights.empty() || m_lights == m_asRead)
        return {};
    const QString error = LightDatFile::write(m_path, m_lights);
    // Only a successful write becomes the new baseline, so after a failure the next call tries
    // again.
    if (error.isEmpty())
        m_asRead = m_lights;
    return error;
}
