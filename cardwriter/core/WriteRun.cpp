#include "WriteRun.h"

#include "BlockDevice.h"
#include "CardLayout.h"
#include "CardVolume.h"
#include "CardWriter.h"
#include "RegularFile.h"
#include "RgbFrameReader.h"
#include "RgbProgram.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString ErrorCaption = QStringLiteral("错误");

} // namespace

// One card entry with what the run learnt of its program while planning.
struct WriteRun::Planned
{
    CardTaskEntry entry;
    ProgramKind kind = ProgramKind::Missing;
    RgbProgramLayout layout;
};

WriteRun::WriteRun(BlockDevice& device, std::vector<TaskRecord> tasks, Options options)
    : m_device(device), m_tasks(std::move(tasks)), m_options(options)
{
}

std::vector<TaskRecord> WriteRun::quickListTasks(const QStringList& paths, const QDateTime& now)
{
    std::vector<TaskRecord> tasks;
    for (const QString& path : paths) {
        TaskRecord task;
        task.index = static_cast<int>(tasks.size());
        task.path = path;
        task.start = now;
        task.end = now.addSecs(1);
        tasks.push_back(task);
    }
    return tasks;
}

QString WriteRun::invalidProgramText() const
{
    return m_options.source == Source::Schedule ? QStringLiteral("不是有效档案 ")
                                                : QStringLiteral("不是有效文件");
}

void WriteRun::invalidProgram(const QString& path, const QString& why)
{
    error(invalidProgramText() + QLatin1Char('\n') + (why.isEmpty() ? path : why));
}

void WriteRun::error(const QString& text)
{
    m_result.messages.push_back({text, ErrorCaption, RunMessage::Icon::Error});
}

void WriteRun::writeFailed(const QString& part, std::uint64_t volumeSector, std::uint64_t count)
{
    const QString reason = m_device.errorString();
    // A failed flush has no one place: it names only what was being written back.
    QString text = count == 0 ? QStringLiteral("写入存储卡失败：%1").arg(part)
                              : QStringLiteral("写入存储卡失败：%1（卷内第 %2 扇区起 %3 个扇区）")
                                    .arg(part)
                                    .arg(volumeSector)
                                    .arg(count);
    if (!reason.isEmpty())
        text += QStringLiteral("：") + reason;
    error(text);
}

void WriteRun::inform(const QString& text)
{
    m_result.messages.push_back({text, QString(), RunMessage::Icon::Information});
}

bool WriteRun::cancelledBefore(bool written)
{
    if (!m_options.cancel || !m_options.cancel->load())
        return false;
    m_result.cancelled = true;
    inform(written ? QStringLiteral("写卡已取消，存储卡上的任务表已清除")
                   : QStringLiteral("写卡已取消，存储卡未改动"));
    return true;
}

WriteRunResult WriteRun::run()
{
    m_result = WriteRunResult();
    const CardVolume volume = CardVolume::inspect(m_device);
    if (volume.status == CardVolume::Status::Unreadable) {
        inform(CardVolume::describe(volume.status));
        return m_result;
    }
    if (!volume.ok()) {
        error(CardVolume::describe(volume.status));
        return m_result;
    }
    if (m_tasks.size() > static_cast<std::size_t>(CardLayout::MaxTaskEntries)) {
        error(QStringLiteral("任务过多：一张卡最多写入%1个任务").arg(CardLayout::MaxTaskEntries));
        return m_result;
    }
    std::vector<Planned> plan;
    if (!planEntries(plan, volume.offset, volume.sectorCount))
        return m_result;

    CardWriter writer(m_device, volume, CardWriter::Keep::Checksums);
    if (!writeCard(writer, plan)) {
        // The zero sector, cleared after the last write, reaches the card as well.
        writer.flush();
        return m_result;
    }
    inform(m_options.source == Source::Schedule ? QStringLiteral("完成!") : QStringLiteral("完成"));
    m_result.completed = true;
    return m_result;
}

bool WriteRun::writeCard(CardWriter& writer, const std::vector<Planned>& plan)
{
    if (cancelledBefore(false))
        return false;
    // The old task table is cleared, and that is on the card before the first data byte;
    // the new table is written last, once every byte it names is on the card and read back
    // as written. A run that stops anywhere leaves a card that names no program, never one
    // that names data it does not hold. Nothing outside the tool's sectors is written.
    const QByteArray cleared(int(CardLayout::ClearedSectors) * CardLayout::SectorSize, '\xFF');
    if (!write(writer, QStringLiteral("任务表"), writer.toVolumeSector(CardLayout::HeaderSector),
               CardLayout::ClearedSectors, cleared.constData()) ||
        !flushed(writer))
        return false;
    for (const Planned& planned : plan) {
        if (cancelledBefore(true) || !writeData(writer, planned))
            return false;
    }
    if (!flushed(writer))
        return false;
    for (const Planned& planned : plan) {
        if (!verifyData(writer, planned))
            return false;
    }
    return writeTable(writer, plan);
}

bool WriteRun::writeTable(CardWriter& writer, const std::vector<Planned>& plan)
{
    std::vector<CardTaskEntry> entries;
    for (const Planned& planned : plan)
        entries.push_back(planned.entry);
    CardHeaderValues values;
    values.startChannel = m_options.source == Source::Schedule ? m_options.startChannel : -1;
    values.dmxFirstAddress = m_options.dmx.firstAddress;
    values.dmxStep = m_options.dmx.step;
    const QByteArray header = CardLayout::encodeHeader(values, entries);
    if (!writeProgramHeadAndGamma(writer, plan))
        return false;
    // The header's first sector, with the marker and the first entries, goes last and alone:
    // a controller sees the table whole, once all else is on the card, or not at all. These
    // few sectors are not cancelled: the data they name is on the card.
    const QString part = QStringLiteral("任务表");
    const std::uint64_t headerSector = writer.toVolumeSector(CardLayout::HeaderSector);
    if (!write(writer, part, headerSector + 1, CardLayout::HeaderSectors - 1,
               header.constData() + CardLayout::SectorSize) ||
        !flushed(writer) ||
        !verified(writer, QStringLiteral("Gamma 表"), writer.toVolumeSector(CardLayout::GammaSector), 1) ||
        !verified(writer, QStringLiteral("节目头"), writer.toVolumeSector(CardLayout::ProgramHeadSector),
                  CardLayout::ProgramHeadSectors) ||
        !verified(writer, part, headerSector + 1, CardLayout::HeaderSectors - 1))
        return false;
    return write(writer, part, headerSector, 1, header.constData()) && flushed(writer) &&
           verified(writer, part, headerSector, 1);
}

bool WriteRun::write(CardWriter& writer, const QString& part, std::uint64_t volumeSector, std::uint64_t count,
                     const char* data)
{
    if (writer.writeSectors(volumeSector, count, data, CardWriter::Sync::Later))
        return true;
    writeFailed(part, volumeSector, count);
    return false;
}

bool WriteRun::flushed(CardWriter& writer)
{
    if (writer.flush())
        return true;
    writeFailed(QStringLiteral("写回缓存的数据"), 0, 0);
    return false;
}

bool WriteRun::verified(CardWriter& writer, const QString& part, std::uint64_t volumeSector,
                        std::uint64_t count, const std::atomic<bool>* cancel)
{
    const CardWriter::Check check = writer.verify(volumeSector, count, cancel);
    const QString where =
        QStringLiteral("%1（卷内第 %2 扇区起 %3 个扇区）").arg(part).arg(check.volumeSector).arg(check.count);
    switch (check.check) {
    case WrittenSectors::Check::Same:
        return true;
    case WrittenSectors::Check::Cancelled:
        cancelledBefore(true);
        return false;
    case WrittenSectors::Check::Differs:
        error(QStringLiteral("存储卡校验失败：%1读回的数据与写入的不同").arg(where));
        return false;
    case WrittenSectors::Check::Unreadable:
        break;
    }
    QString text = QStringLiteral("存储卡校验失败：%1无法读回").arg(where);
    if (!m_device.errorString().isEmpty())
        text += QStringLiteral("：") + m_device.errorString();
    error(text);
    return false;
}

bool WriteRun::planEntries(std::vector<Planned>& plan, std::uint32_t volumeOffset,
                           std::uint64_t volumeSectors)
{
    std::uint64_t counter = CardLayout::FirstDataSector;
    for (const TaskRecord& task : m_tasks) {
        Planned planned;
        CardTaskEntry& entry = planned.entry;
        entry.number = static_cast<int>(plan.size()) + 1;
        entry.chipIndex = m_options.dmx.chipIndex;
        entry.holiday = task.holiday != 0;
        entry.fade = task.fade != 0;
        entry.weekday = task.weekday;
        entry.start = task.start;
        entry.end = task.end;
        entry.startAddress = static_cast<std::uint32_t>(counter * CardLayout::SectorSize);
        QString why;
        planned.kind = RgbProgram::checkProgramKind(task.path, &why);
        // A program that cannot be read (missing, unreadable, not a program) stops the
        // run here, before the first byte reaches the card.
        if (planned.kind == ProgramKind::Missing) {
            invalidProgram(task.path, why);
            return false;
        }
        if (planned.kind == ProgramKind::Plain) {
            // A plain program that cannot be read whole stops the run before any write.
            if (RgbProgram::readLayout(task.path, planned.layout, &why) != ProgramError::None) {
                invalidProgram(task.path, why);
                return false;
            }
            const std::uint64_t length = RgbProgram::dataLength(planned.layout);
            const std::uint64_t end = counter + CardLayout::sectorsFor(length);
            // The entry's 32-bit address and length fields, and the volume, must hold the area.
            if (length > 0xFFFFFFFFull || end * CardLayout::SectorSize > 0xFFFFFFFFull ||
                end - volumeOffset > volumeSectors) {
                error(QStringLiteral("存储卡容量不足，无法写入"));
                return false;
            }
            entry.hasData = true;
            entry.length = static_cast<std::uint32_t>(length);
            entry.name = QFileInfo(task.path).completeBaseName();
            counter = end;
        }
        plan.push_back(std::move(planned));
    }
    return true;
}

bool WriteRun::writeProgramHeadAndGamma(CardWriter& writer, const std::vector<Planned>& plan)
{
    // Both come from the first task's program; without a plain one neither is written.
    if (plan.empty() || plan.front().kind != ProgramKind::Plain)
        return true;
    const RgbProgramLayout& layout = plan.front().layout;
    const QByteArray gamma = RgbProgram::buildGammaTable(layout);
    if (!gamma.isEmpty() && !write(writer, QStringLiteral("Gamma 表"),
                                   writer.toVolumeSector(CardLayout::GammaSector), 1, gamma.constData()))
        return false;
    const QByteArray head = RgbProgram::buildProgramHead(layout, true);
    return write(writer, QStringLiteral("节目头"), writer.toVolumeSector(CardLayout::ProgramHeadSector),
                 CardLayout::ProgramHeadSectors, head.constData());
}

bool WriteRun::verifyData(CardWriter& writer, const Planned& planned)
{
    if (!planned.entry.hasData)
        return true;
    const QString path = m_tasks[static_cast<std::size_t>(planned.entry.number - 1)].path;
    return verified(writer, QStringLiteral("节目数据 %1").arg(QFileInfo(path).fileName()),
                    writer.toVolumeSector(planned.entry.startAddress / CardLayout::SectorSize),
                    CardLayout::sectorsFor(planned.entry.length), m_options.cancel);
}

bool WriteRun::writeData(CardWriter& writer, const Planned& planned)
{
    const QString path = m_tasks[static_cast<std::size_t>(planned.entry.number - 1)].path;
    if (planned.kind == ProgramKind::Compressed) {
        // No decompressor: the entry records no data, so none is written.
        error(QStringLiteral("不支持压缩节目，未写入数据：%1").arg(QFileInfo(path).fileName()));
        return true;
    }
    const RgbProgramLayout& layout = planned.layout;
    const std::uint64_t length = planned.entry.length;
    const std::uint64_t sectors = CardLayout::sectorsFor(length);
    // The program was checked before the run; if it changed since, its area would not
    // match the header, so the run stops.
    const std::uint64_t frameBytes = layout.frameCount * layout.frameBytes();
    RgbProgramLayout now;
    QFile file;
    QString why;
    if (RgbProgram::readLayout(path, now, &why) != ProgramError::None ||
        RgbProgram::dataLength(now) != length ||
        !RegularFile::open(path, RgbProgram::MaxFileBytes, file).ok() ||
        static_cast<std::uint64_t>(file.size()) < layout.frameOffset + frameBytes) {
        invalidProgram(path, why);
        return false;
    }
    // The frames are read a batch at a time, never mapped: a program cut short meanwhile (a
    // stick pulled out, the file rewritten in place) fails the run with its reason instead of
    // faulting. They are converted a chunk at a time into one of the writer's two reused
    // buffers while the chunk before is written; a frame cut by a chunk's edge is converted
    // aside and split. Only the rest of the last sector is cleared.
    RgbFrameReader frames(file.handle(), layout);
    const std::uint64_t outputPerFrame = RgbProgram::outputBytesPerFrame(layout);
    // One frame's output, for a frame that a chunk's edge cuts: made at the first such frame,
    // once its source is read. The header alone may claim over a gigabyte of output a frame.
    std::vector<std::uint8_t> cut;
    const auto convert = [&](char* out, std::uint64_t first, std::uint64_t count) {
        std::uint64_t position = first * CardLayout::SectorSize;
        const std::uint64_t end = std::min(position + count * CardLayout::SectorSize, length);
        auto* to = reinterpret_cast<std::uint8_t*>(out);
        while (position < end) {
            const std::uint64_t frame = position / outputPerFrame;
            const std::uint64_t within = position % outputPerFrame;
            if (within == 0 && end - position >= outputPerFrame) {
                const std::uint64_t whole = std::min((end - position) / outputPerFrame, frames.batchFrames());
                const std::uint8_t* source = frames.read(frame, whole);
                if (!source)
                    return false;
                RgbProgram::convertFrames(layout, source, whole, to, frames.stride());
                to += whole * outputPerFrame;
                position += whole * outputPerFrame;
            } else {
                const std::uint8_t* source = frames.read(frame, 1);
                if (!source)
                    return false;
                cut.resize(static_cast<std::size_t>(outputPerFrame));
                RgbProgram::convertFrame(layout, source, cut.data());
                const std::uint64_t take = std::min(outputPerFrame - within, end - position);
                std::memcpy(to, cut.data() + within, take);
                to += take;
                position += take;
            }
        }
        std::memset(to, 0,
                    static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(out) +
                                             count * CardLayout::SectorSize - to));
        return true;
    };
    const std::uint64_t sector = writer.toVolumeSector(planned.entry.startAddress / CardLayout::SectorSize);
    switch (writer.writeProduced(sector, sectors, convert, CardWriter::Sync::Later, m_options.cancel)) {
    case CardWriter::Result::Written:
        return true;
    case CardWriter::Result::Cancelled:
        cancelledBefore(true);
        return false;
    case CardWriter::Result::Failed:
        break;
    }
    if (!frames.error().isEmpty())
        invalidProgram(path, path + QLatin1Char(' ') + frames.error());
    else
        writeFailed(QStringLiteral("节目数据 %1").arg(QFileInfo(path).fileName()), sector, sectors);
    return false;
}
