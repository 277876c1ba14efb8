#pragma once

#include "InstanceServer.h"

#include <QString>

#include <memory>

// Makes sure one instance of a program runs per user. The first instance holds
// a lock file and serves the instance socket; a later one finds the lock taken,
// asks the first to show itself, and should then end. Lock and socket live in
// `folder` (privateRuntimeFolder() when empty) as "<name>.lock" and
// "<name>.socket". GUI thread only.
class SingleInstance
{
public:
    enum class Role
    {
        First,  // this is the running instance; server() serves the socket
        Second, // another instance runs and was asked to show itself (error() says
                // when it did not answer within a few seconds)
        Failed, // neither could be established; error() says why
    };

    explicit SingleInstance(QString name, QString folder = QString());
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role acquire();
    QString error() const { return m_error; }
    QString socketPath() const;
    // The server of the first instance (null otherwise); owned by this object.
    InstanceServer* server() const { return m_server.get(); }

private:
    QString m_name;
    QString m_folder;
    QString m_error;
    int m_lockFd = -1;
    std::unique_ptr<InstanceServer> m_server;
};
