#pragma once

#include <QString>
#include <QStringList>

// The fixed list of driver-IC names. A lamp type stores its IC as a position in this
// list, so the order is part of Light.dat and of the lamp JSON. Any thread.
namespace IcNames {

constexpr int kCount = 100;

// The 100 names in stored order.
const QStringList& all();

// Position of the first name equal to `name` (exact, case-sensitive), or -1.
int findIcIndex(const QString& name);

} // namespace IcNames
