#pragma once

#include "DmxSettings.h"
#include "TaskRecord.h"

#include <QString>

#include <atomic>
#include <vector>

class BlockDevice;

// A message the run has for the operator, in the order it arose.
struct RunMessage
{
    enum class Icon
    {
        Information,
        Error
    };
    QString text;
    QString caption; // empty: the dialog's own title
    Icon icon = Icon::Information;
};

struct WriteRunResult
{
    bool completed = false; // every write passed; the last message says so
    bool cancelled = false; // the run stopped on its cancel flag; the last message says so
    std::vector<RunMessage> messages;
};

// The whole write job onto one card: checks the card's layout and every program
// before the first byte is written, clears the card's task table, writes each task's
// data and reads it back, then writes the gamma sector, program head and the new task
// table, and reports what happened. A run that does not finish leaves no task table.
// The device is taken once for the whole run. Runs synchronously on the caller's thread
// (the dialogs start it on a worker), which converts each program while a writer thread
// of the run writes it; the device and tasks must stay untouched until it returns.
class WriteRun
{
public:
    enum class Source
    {
        QuickList,
        Schedule
    };

    struct Options
    {
        Source source = Source::Schedule;
        DmxSettings dmx;
        int startChannel = -1; // mains synchronisation start channel, -1 when off
        // When given, set from any thread to end the run: before the first write the card
        // stays untouched; later the chunk of data being written or read back is finished, the
        // zero sector cleared and the card flushed, and the card holds no task table. Once all
        // data is read back, the table is written whatever the flag. Not owned; outlives the run.
        const std::atomic<bool>* cancel = nullptr;
    };

    WriteRun(BlockDevice& device, std::vector<TaskRecord> tasks, Options options);

    WriteRunResult run();

    // The tasks of the quick list: every program plays from `now` for one second.
    static std::vector<TaskRecord> quickListTasks(const QStringList& paths, const QDateTime& now);

private:
    struct Planned;

    bool planEntries(std::vector<Planned>& plan, std::uint32_t volumeOffset, std::uint64_t volumeSectors);
    // Every write of the run, in order: the old task table cleared, the programs' data, and
    // once that is read back as written, the new table.
    bool writeCard(class CardWriter& writer, const std::vector<Planned>& plan);
    bool writeTable(class CardWriter& writer, const std::vector<Planned>& plan);
    bool writeProgramHeadAndGamma(class CardWriter& writer, const std::vector<Planned>& plan);
    bool writeData(class CardWriter& writer, const Planned& planned);
    bool verifyData(class CardWriter& writer, const Planned& planned);
    // One write of `part`, said when it fails.
    bool write(class CardWriter& writer, const QString& part, std::uint64_t volumeSector, std::uint64_t count,
               const char* data);
    // Makes the writes so far durable, said when that fails.
    bool flushed(class CardWriter& writer);
    // Reads back what was written of `part` and compares it, said when it differs, cannot be
    // read, or the run was cancelled (through `cancel`) meanwhile.
    bool verified(class CardWriter& writer, const QString& part, std::uint64_t volumeSector,
                  std::uint64_t count, const std::atomic<bool>* cancel = nullptr);
    QString invalidProgramText() const;
    // The system's text for a program the run cannot use, then `why` (naming the file) or,
    // without a reason, the file's path.
    void invalidProgram(const QString& path, const QString& why);
    void error(const QString& text);
    // Says that writing `part` failed, where on the card (sectors within the volume) and why.
    void writeFailed(const QString& part, std::uint64_t volumeSector, std::uint64_t count);
    void inform(const QString& text);
    // True (and said) once the cancel flag is set; `written` tells whether the card changed.
    bool cancelledBefore(bool written);

    BlockDevice& m_device;
    std::vector<TaskRecord> m_tasks;
    Options m_options;
    WriteRunResult m_result;
};
