/*
 * Builds a test fixture of two network namespaces joined by a veth pair, by running the `ip` tool
 * as child processes, and removes it in the destructor. The constructor first deletes namespaces
 * left by dead runs, then creates the near namespace, the far one, and the pair with its
 * addresses, stopping at the first step that fails. m_made and m_madeFar record which namespaces
 * exist, so the destructor deletes only those. Callers check ready() before use and read whyNot()
 * for the first error recorded.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// Two network namespaces joined by a veth pair: near side 192.168.4.2, far side 192.168.4.1,
// both with an MTU that carries the largest frame. Names carry the process id; everything is
// removed again when the object goes, whatever happened in between.
class NetnsPair
{
public:
    NetnsPair()
    {
        const QString id = QString::number(::getpid());
        m_near = QStringLiteral("pmnear") + id;
        m_far = QStringLiteral("pmfar") + id;
        m_nearIf = QStringLiteral("pmn") + id;
        m_farIf = QStringLiteral("pmf") + id;
        // Returning here leaves both made flags false, so the destructor runs no `ip` command.
        if (::geteuid() != 0) {
            m_why = QStringLiteral("network namespaces need root");
            return;
        }
        removeLeftovers();
        m_made = ip({"netns", "add", m_near});
        // The far namespace is tried only once the near one exists, which keeps the flags exact
        // for the destructor.
        m_madeFar = m_made && ip({"netns", "add", m_far});
        const bool ok = m_madeFar &&
                        ip({"link", "add", m_nearIf, "netns", m_near, "mtu", "2000", "type", "veth", "peer",
                            "name", m_farIf, "netns", m_far, "mtu", "2000"}) &&
                        ip({"-n", m_near, "addr", "add", "192.168.4.2/24", "dev", m_nearIf}) &&
                        ip({"-n", m_far, "addr", "add", "192.168.4.1/24", "dev", m_farIf}) &&
                        ip({"-n", m_near, "link", "set", m_nearIf, "up"}) &&
                        ip({"-n", m_far, "link", "set", m_farIf, "up"});
        // ip() has usually stored the failing command's error already; this covers a failure that
        // left nothing, such as a timeout.
        if (!ok && m_why.isEmpty())
            m_why = QStringLiteral("cannot make network namespaces here");
        m_ready = ok;
    }
    ~NetnsPair()
    {
        if (m_madeFar)
            ip({"netns", "del", m_far});
        if (m_made)
            ip({"netns", "del", m_near});
    }
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    bool ready() const { return m_ready; }
    QString whyNot() const { return m_why; }
    QString nearNs() const { return m_near; }
    QString farNs() const { return m_far; }
    QString nearIf() const { return m_nearIf; }
    QString farIf() const { return m_farIf; }

    // Arguments for QProcess: "ip netns exec <ns> <program> <args...>".
    static QStringList execIn(const QString& ns, const QString& program, const QStringList& args)
    {
        return QStringList{"netns", "exec", ns, program} + args;
    }

    // Runs `ip` with these arguments and waits for it.
    bool ip(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("ip"), args);
        if (!p.waitForFinished(30000))
            return false;
        // Only the first failure's error text is kept, so whyNot() names the step that broke; a
        // timed-out command returns false without setting it.
        if (p.exitCode() != 0 && m_why.isEmpty())
            m_why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    // Namespaces of an earlier run whose process died before it could remove them.
    void removeLeftovers()
    {
        QProcess list;
        list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
        if (!list.waitForFinished(30000))
            return;
        const QStringList lines =
            QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // `ip netns list` can print more after the name on the same line, so only the first
            // word is taken.
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            for (const QString& prefix : {QStringLiteral("pmnear"), QStringLiteral("pmfar")}) {
                bool ok = false;
                // A name counts as leftover only when its suffix parses as a positive process id
                // with no /proc entry: pmnear4242 is deleted once process 4242 has ended.
                const qint64 pid = name.startsWith(prefix) ? name.mid(prefix.size()).toLongLong(&ok) : 0;
                if (ok && pid > 0 && !QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
                    ip({QStringLiteral("netns"), QStringLiteral("del"), name});
            }
        }
    }

    QString m_near, m_far, m_nearIf, m_farIf, m_why;
    bool m_made = false;
    bool m_madeFar = false;
    bool m_ready = false;
};
