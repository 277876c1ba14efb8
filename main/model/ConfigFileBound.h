#pragma once

#include <QString>

// The largest file of the program folder's configuration that its reader takes: area.cfg,
// chl.cfg, and auto.pro as every program file. A copy of one (the one-key backup, its restore)
// takes no larger file. Any thread.
namespace ConfigFileBound {

qint64 maxBytes(const QString& fileName);

} // namespace ConfigFileBound
