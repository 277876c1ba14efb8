#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// Who may read a saved file: everyone the user's umask allows, or the user alone (files
// holding secrets, such as password digests). A regular file of the writer's own that the save
// replaces keeps the permissions it has; one of another user's lends no more than these, and
// the saved file is always the writer's (writeFileAtomically).
enum class FileAccess
{
    Shared,
    Private
};

// The permissions of the file a written file's content came from (a copy, a program read from
// it), RegularFile::Result::permissions: the written file grants its group and others nothing
// that file did not, whatever the file it replaces granted. AnySource: content of no such file.
constexpr mode_t AnySource = 07777;

// Writes `data` to a temporary file beside `path`, syncs it to the disk and renames it
// over `path`, then syncs the folder, so a crash or a full disk never leaves a
// half-written file. Returns false (and the reason in `error` when given) when any
// write, sync, close or rename fails; the old file is then intact and the temporary
// file gone. A temporary file that a killed save of `path` left behind is removed by
// the next save of `path`. A link at `path` that the user the program runs as (or root)
// made is followed and its target replaced; a link that another user made is replaced by the
// file itself and its target left alone, and one that he made for a folder on the way fails the
// save (TrustedLinks). The saved file belongs to the writer; only a regular file of one name at
// the name lends it anything (its group and, narrowed as `access` says, its permissions:
// FileAccess): another user may have linked a file of the writer's there.
// May be called from any thread; two writers of one path must not overlap.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         FileAccess access = FileAccess::Shared, mode_t sourcePermissions = AnySource);

// Syncs the entries of `folder` (names made, renamed or removed in it) to the disk: 0, or the
// error. A file system that cannot sync a folder keeps its entries anyway: 0 there.
int syncFolder(const QString& folder);

// Moves a file that could not be read out of the way before anything is written in its
// place: it is renamed to "<name>.unreadable-<yyyyMMddHHmmss>" (with "-2", "-3" ... when that
// name exists) in its folder, the one a save of `path` writes in, reached and held as a save
// reaches it (the user's and root's links followed, TrustedLinks). Returns the new path, or an
// empty text (and the reason in `error`) when the file could not be moved, a link that another
// user made for a folder on the way included; it is then where it was.
QString keepUnreadableFile(const QString& path, QString* error = nullptr);
// Takes the bytes of a file in pieces, in order; false once a write has failed.
using ChunkSink = std::function<bool(const char* bytes, qint64 length)>;
// The same for content produced piece by piece, so a large file needs no buffer of its
// whole size: `produce` hands every piece to the sink and returns false when it cannot
// produce the content (or the sink failed); the old file then stays as it was.
bool writeFileAtomically(const QString& path, const std::function<bool(const ChunkSink&)>& produce,
                         QString* error = nullptr, FileAccess access = FileAccess::Shared,
                         mode_t sourcePermissions = AnySource);

// Copies `from` over `to` whole through the writer above: only a regular file of at most
// `maxBytes` bytes is read (RegularFile, a file that grows meanwhile beyond the bound
// included), and the copy grants the group and others no more than `from` does. False with
// the reason in `error` (naming the file); `sourceStatus`, when given, tells whether `from`
// was read (Read: the write failed). `to` is then as it was.
bool copyFileAtomically(const QString& from, const QString& to, qint64 maxBytes, QString* error = nullptr,
                        RegularFile::Status* sourceStatus = nullptr);
