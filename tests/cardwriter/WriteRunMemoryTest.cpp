// What a card run takes in memory for a program beside the writer's chunks, counted through
// the allocation functions of this executable (its own, so nothing else is counted this way).
#include "CountedAllocations.h"
#include "FileBlockDevice.h"
#include "TestSupport.h"
#include "WriteRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program's header says how much output a frame makes: its ports, their dots and lamp
// types. One that wires the most a header can (314 ports of 65535 dots, lamps of 64 pins,
// over a gigabyte a frame) but holds no frame writes nothing, and takes no memory for a frame
// it does not have.
TEST(WriteRunMemory, AProgramTakesMemoryForTheFramesItHoldsNotForWhatItsHeaderClaims)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("card.img"));
    TestCardImage card;
    ASSERT_TRUE(card.create(image, 30000));

    TestProgram program;
    program.portDots.assign(314, 65535);
    program.portTypes.assign(314, 0);
    program.dots = 314u * 65535u;
    TestLamp lamp;
    lamp.pins.assign(64, 1);
    program.lamps = {lamp};
    const QString path = program.save(dir.filePath(QStringLiteral("claims.rgb")));

    TaskRecord task;
    task.path = path;
    task.start = QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0));
    task.end = QDateTime(QDate(2026, 5, 31), QTime(22, 30, 0));
    WriteRunResult result;
    const long long peak = CountedAllocations::peakOf([&] {
        QString error;
        const auto device = FileBlockDevice::open(image, FileBlockDevice::Kind::Image, &error);
        ASSERT_TRUE(device) << error.toStdString();
        result = WriteRun(*device, {task}, WriteRun::Options()).run();
    });
    EXPECT_TRUE(result.completed);
    EXPECT_LT(peak, 64LL * 1024 * 1024) << "beside the writer's chunks, a few megabytes at the most";
}
