#pragma once

#include <QString>

// One capture device as the lists show it: a type code, the name shown to the operator
// and the system's own name (path) of the device. A plain value.
class CDSDevice
{
public:
    // Type codes, the first that applies.
    enum Type
    {
        kExternalTransport = 0,
        kAnalogVideo = 1,
        kVfwCapture = 2,
        kAudioInput = 3,
        kOther = 4,
    };

    CDSDevice() = default;
    CDSDevice(int type, const QString& friendlyName, const QString& displayName)
        : m_type(type), m_friendlyName(friendlyName), m_displayName(displayName)
    {
    }

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QString GetFriendlyName() const { return m_friendlyName; }
    void SetFriendlyName(const QString& name) { m_friendlyName = name; }
    QString GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    bool IsDeviceWithTransport() const { return m_type == kExternalTransport; }

private:
    int m_type = kOther;
    QString m_friendlyName;
    QString m_displayName;
};
