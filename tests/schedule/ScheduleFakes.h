#pragma once

#include "LedTimer.h"
#include "ScheduleHost.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A view and frame that only keep what the schedule did to them: the program loaded, whether
// it plays, the inserted file, every call in order and the spans each program played.
class FakeScheduleHost : public ScheduleHost
{
public:
    struct Span
    {
        QString program;
        std::int64_t from = 0;
        std::int64_t to = 0;
        bool operator==(const Span& o) const { return program == o.program && from == o.from && to == o.to; }
    };

    bool isPlaying() const override { return playing; }
    bool loadProgramFile(const QString& path) override
    {
        calls << QStringLiteral("load ") + path;
        if (missing.contains(path))
            return false;
        program = path;
        return true;
    }
    void play() override
    {
        calls << QStringLiteral("play");
        if (program.isEmpty())
            return; // a program without pages does not play
        if (playing)
            close();
        playing = true;
        spans.push_back({program, now, -1});
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        close();
    }
    void insertPlay(const QString& file) override
    {
        calls << QStringLiteral("insert ") + file;
        if (!playing)
            play();
        inserted = file;
    }
    void endInsertPlay() override
    {
        calls << QStringLiteral("end insert");
        inserted.clear();
    }
    void stopScheduled() override
    {
        calls << QStringLiteral("scheduled stop");
        close();
    }

    void close()
    {
        if (playing && !spans.empty())
            spans.back().to = now;
        playing = false;
    }

    std::int64_t now = 0;
    QString program;
    bool playing = false;
    QString inserted;
    QSet<QString> missing;
    QStringList calls;
    std::vector<Span> spans;
};

inline const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// An instant from a wall time in Berlin that is neither skipped nor repeated.
inline std::int64_t berlinTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlin()).toSecsSinceEpoch();
}

inline std::int64_t utcTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

constexpr const char* kNoWeekLimit = "No weekday limit";
constexpr const char* kNoDateLimit = "No date limit";

// A single (mode 0) or holiday (mode 1) entry over a range of dates.
inline std::unique_ptr<LedTimer> rangeEntry(int mode, const char* from, const char* to, const char* start,
                                            const char* duration, const char* file, int command = 0)
{
    auto entry = std::make_unique<LedTimer>();
    entry->nCommand = command;
    entry->nMode = mode;
    entry->strDateFrom = QString::fromLatin1(from);
    entry->strDateTo = QString::fromLatin1(to);
    entry->strTimeFrom = QString::fromLatin1(start);
    entry->strTimeTo = QString::fromLatin1(duration);
    entry->strFile = QString::fromLatin1(file);
    entry->strWeekText = QString::fromLatin1(kNoWeekLimit);
    return entry;
}

// A weekly entry; `days` lists the weekdays Monday first, "1010000" = Monday and Wednesday.
inline std::unique_ptr<LedTimer> weeklyEntry(const char* days, const char* start, const char* duration,
                                             const char* file, int command = 0)
{
    auto entry = std::make_unique<LedTimer>();
    entry->nCommand = command;
    entry->nMode = 2;
    for (int day = 0; day < 7; ++day)
        entry->bWeekday[day] = days[day] == '1';
    entry->strDateFrom = QString::fromLatin1(kNoDateLimit);
    entry->strTimeFrom = QString::fromLatin1(start);
    entry->strTimeTo = QString::fromLatin1(duration);
    entry->strFile = QString::fromLatin1(file);
    return entry;
}
