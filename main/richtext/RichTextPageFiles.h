#pragma once

#include <QByteArray>
#include <QString>

// The RTF files that hold the pages of the rich-text windows, in one folder (the program
// folder). Each page is named by a key of its own, kept with the page's item in the
// program, so the pages of two windows never share a file and a page keeps its file when
// it moves within its window. Pages written before keys existed were named from their
// position alone ("_<position>.rtf"); such a file is still read for a page without a key
// file, and never removed here, since any window's page at that position may be its owner.
// Any thread; two writers of one page must not overlap.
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
    // Whether `key` has the form newKey gives. Keys come from program files: anything else
    // (a path, "..") names no file.
    static bool isKey(const QString& key);

    QString folder() const { return m_folder; }
    // The file of the page with `key` (empty for a malformed key), and the old name of the
    // page at `position`.
    QString pathFor(const QString& key) const;
    QString legacyPathFor(int position) const;

    // The page's text: its key file when it exists, else the old file of its position.
    Source load(const QString& key, int position, QByteArray& rtf, QString* path = nullptr) const;
    // Writes the key file whole or not at all; false with the reason in `error`.
    bool save(const QString& key, const QByteArray& rtf, QString* error = nullptr) const;
    // Removes the key file; true when no such file is left.
    bool remove(const QString& key) const;

private:
    QString m_folder;
};
