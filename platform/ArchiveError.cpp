/*
 * The message is the description followed by "at byte" and the offset; kind and offset are kept
 * alongside it.
 */
#include "ArchiveError.h"

ArchiveError::ArchiveError(Kind kind, qint64 offset, const QString& what)
    : std::runtime_error(QStringLiteral("%1 at byte %2").arg(what).arg(offset).toStdString()), m_kind(kind),
      m_offset(offset)
{
}
