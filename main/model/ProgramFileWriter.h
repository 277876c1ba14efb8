#pragma once

#include "ProgramFileData.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class ArchiveWriter;

// Encodes a program file: header, pages each followed by its windows, each window by its
// items, then the chosen timed-play section. Pure: no file, option or language access; the
// caller passes the text that marks an entry without weekday limit. Any thread.
class ProgramFileWriter
{
public:
    explicit ProgramFileWriter(QString noWeekLimitText);

    QByteArray encode(const ProgramFileData& data, TimerSection section);
    // The same bytes handed to `sink` in pieces as they are encoded (no buffer of the whole
    // file); false when the sink failed.
    bool encode(const ProgramFileData& data, TimerSection section,
                const std::function<bool(const char* bytes, qint64 length)>& sink);
    // The form of the last entry written in the saved section; nothing when no entry was
    // written (the stored "markIndex" then stays as it was).
    std::optional<int> lastForm() const { return m_lastForm; }

    // 0 when `weekText` equals the no-limit text, else the sign of the first differing
    // UTF-16 unit (a shorter text is smaller), as the automatic section's marker stores it.
    static int compareWeekText(const QString& weekText, const QString& noWeekLimitText);

    static void writeItem(ArchiveWriter& out, const PLAYITEMINFO& item);

private:
    void encodeInto(ArchiveWriter& out, const ProgramFileData& data, TimerSection section);
    void writeTimer(ArchiveWriter& out, const LedTimer& timer, TimerSection section);
    // A window's items in order; empty slots are left out.
    static void writeItems(ArchiveWriter& out, const std::vector<PlayItemRef>& items);

    QString m_noWeekLimitText;
    std::optional<int> m_lastForm;
};
