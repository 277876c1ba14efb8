#pragma once

#include "InstanceServer.h"
#include "UniqueFd.h"

#include <QString>

#include <chrono>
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
        First,    // this is the running instance; server() serves the socket
        Second,   // another instance runs and was asked to show itself
        NoAnswer, // another instance holds the lock but did not answer within the patience
        Failed,   // neither could be established; error() says why
    };

    // How long a later instance tries to reach the first one.
    static constexpr std::chrono::milliseconds DefaultPatience{3000};

    explicit SingleInstance(QString name, QString folder = QString(),
                            std::chrono::milliseconds patience = DefaultPatience);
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
    std::chrono::milliseconds m_patience;
    QString m_error;
    UniqueFd m_lockFd;                        // holds the lock while open
    std::unique_ptr<InstanceServer> m_server; // after the lock: the server goes first
};
