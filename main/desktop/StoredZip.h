#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A zip archive whose entries are stored uncompressed, in the order added, as the
// OpenDocument formats need (their "mimetype" entry first and stored). Entry names are
// ASCII paths with forward slashes; the archive is small (below 4 GiB, below 65536
// entries). Plain value; any thread.
class StoredZip
{
public:
    void add(const QString& name, const QByteArray& data);
    // The whole archive: local headers with their data, the central directory and its end.
    QByteArray bytes() const;

    // The CRC-32 of zip files (reflected polynomial 0xEDB88320).
    static quint32 crc32(const QByteArray& data);

private:
    struct Entry
    {
        QByteArray name;
        QByteArray data;
    };
    std::vector<Entry> m_entries;
};
