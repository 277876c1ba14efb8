/*
 * Tells from the process's permitted capability mask whether it holds cap_net_raw, and gives the
 * text shown when it does not.
 */
#include "RawNetworkAccess.h"

#include <QFile>

namespace RawNetworkAccess {

namespace {
constexpr int kCapNetRaw = 13;
}

bool available()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // /proc files report size 0, so read everything rather than testing atEnd().
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("CapPrm:"))
            continue;
        bool ok = false;
        // The mask follows the seven characters of "CapPrm:" as hex, and cap_net_raw is bit 13, so
        // "0000000000002000" passes. Only the first such line counts.
        const qulonglong caps = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caps >> kCapNetRaw & 1u) != 0;
    }
    return false;
}

QString missingRightsText()
{
    return QStringLiteral(
        "Pelmark has no raw network access, so no frame was sent. Run it as root, or grant the "
        "program the capabilities cap_net_raw and cap_net_admin "
        "(setcap cap_net_raw,cap_net_admin=eip pelmark).");
}

} // namespace RawNetworkAccess
