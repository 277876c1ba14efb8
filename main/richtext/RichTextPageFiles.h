#pragma once

#include "AtomicFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// The RTF files that hold the pages of the rich-text windows, in one folder (the program
// folder). Each page is named by a key of its own, kept with the page's item in the
// program, so the pages of two windows never share a file and a page keeps its file when
// it moves within its window. Pages written before keys existed were named from their
// position alone ("_<position>.rtf"); such a file is still read for a page without a key
// file, and never removed here, since any window's page at that position may be its owner.
// The keys made in this run are remembered: only such a page can be new (no file yet), and
// only such a page's file can be one that no program kept anywhere names. So are the keys of
// every program file written since (saved by the operator, or auto.pro): a file such a program
// names is never written in place again, so that no edit reaches a saved program behind the
// operator's back; the edit goes to a file of a new key instead (copy on write). The tables of
// table windows take their keys from here too. Any thread; two writers of one page must not
// overlap.
class RichTextPageFiles
{
public:
    // Where a page's text came from.
    enum class Source
    {
        None,
        Keyed,
        Legacy,
    };

    // The largest page file read. A page is drawn into one window of the screen: a window of
    // 4096 x 2160 pixels holds some 100,000 characters of the smallest size, under 4 MiB of
    // RTF even with a format of its own for every character; old pages may also carry
    // pictures, which are not shown. A larger file is no page: it is not read.
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;

    explicit RichTextPageFiles(QString folder);

    // A new key: 32 lower-case hex digits, unique for all practical purposes.
    static QString newKey();
    // Whether newKey made `key` in this run of the program.
    static bool madeThisRun(const QString& key);
    // Whether the file of `key` may be written in place: made in this run and named by no
    // program file written since. Any other key may be named by a saved program.
    static bool mayWriteInPlace(const QString& key);
    // The key an edit of the page or table with `key` is written under: `key` itself when it
    // may be written in place, else a new one.
    static QString keyForEdit(const QString& key);
    // `keys` are named by a program file about to be written: never written in place again.
    static void markSaved(const QSet<QString>& keys);
    // Whether `key` has the form newKey gives. Keys come from program files: anything else
    // (a path, "..") names no file.
    static bool isKey(const QString& key);
    // The key of a page file's name ("_page-<key>.rtf"); empty for any other name.
    static QString keyOfFileName(const QString& name);
    // Whether `name` is the old name of a page at a position ("_<position>.rtf").
    static bool isPositionFileName(const QString& name);

    QString folder() const { return m_folder; }
    // The file of the page with `key` (empty for a malformed key), and the old name of the
    // page at `position`.
    QString pathFor(const QString& key) const;
    QString legacyPathFor(int position) const;

    // The page's text: its key file when it exists, else the old file of its position. When a
    // file is there but not read, `error` says why (naming it). `permissions` gets the
    // permission bits of the file read (AnySource when none was).
    Source load(const QString& key, int position, QByteArray& rtf, QString* path = nullptr,
                QString* error = nullptr, mode_t* permissions = nullptr) const;
    // The file a page's text should be read from when neither its key file nor the old file of
    // its position is there; empty when one of them is, or when the page is new (its key made
    // in this run, its editor not closed yet).
    QString missingFile(const QString& key, int position) const;
    // Writes the key file whole or not at all; false with the reason in `error`. A page whose
    // text was read from another file passes that file's permissions (load()): the key file
    // grants the group and others nothing that file did not.
    bool save(const QString& key, const QByteArray& rtf, QString* error = nullptr,
              mode_t sourcePermissions = AnySource) const;
    // Removes the key file; true when no such file is left.
    bool remove(const QString& key) const;

private:
    QString m_folder;
};
