#include "ProgramFileReader.h"
#include "ProgramFileWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

// The sample programs under resources/samples/ are made by the program file writer from the
// descriptions below. Run this test once with LED_WRITE_SAMPLES=1 to write them again (and the
// fuzzers' seed files); otherwise it checks that the shipped files are still what it makes.

namespace {

const QString kSamples = QStringLiteral(LED_SOURCE_DIR "/resources/samples/");
const QString kSeeds = QStringLiteral(LED_SOURCE_DIR "/fuzz/seeds/");
const QString kPicturePath = QStringLiteral("resources/samples/sample.bmp"); // from the source folder
const QString kEnglishNoLimit = QStringLiteral("no limit");

SYSTEMTIME midnight()
{
    SYSTEMTIME t;
    t.wYear = 2026;
    t.wMonth = 1;
    t.wDay = 1;
    t.wDayOfWeek = 4;
    t.wMilliseconds = 100;
    return t;
}

void addWindow(CProgramData& program, int kind, const RECT& rect, const QString& name, PLAYITEMINFO item)
{
    program.AddWindow(0, kind, rect);
    const int index = program.GetWindowCount(0) - 1;
    PLAYWINDOWINFO window;
    program.GetWindow(window, 0, index);
    window.strName = name;
    window.vecItems.push_back(std::make_shared<SharedPlayItem>(std::move(item)));
    program.SetWindow(window, 0, index);
}

// A program of one grey 300 x 200 page named `name`, on a screen of the same size.
ProgramFileData oneGreyPage(const QString& name)
{
    ProgramFileData data;
    data.rcScreen = RECT{100, 100, 400, 300};
    data.program.AddPage(0, RECT{0, 0, 300, 200}, 0x808080);
    PAGEINFO page;
    data.program.GetPage(page, 0);
    page.strName = name;
    data.program.SetPage(page, 0);
    return data;
}

// One 300 x 200 page with a scrolling text line, a clock and a picture.
ProgramFileData sampleProgram()
{
    ProgramFileData data = oneGreyPage(QStringLiteral("Page1"));

    PLAYITEMINFO text = CProgramData::MakeItem(KindSingleText, QString());
    text.strText = QStringLiteral("Welcome to Corvane");
    text.nEffect = 1; // moves in from the right
    text.crText = 0x0000FFFF;
    text.stTarget = midnight();
    addWindow(data.program, KindSingleText, RECT{0, 0, 300, 40}, QStringLiteral("Text"), text);

    PLAYITEMINFO clock = CProgramData::MakeItem(KindDateTime, QString());
    clock.strText = QString();
    clock.nEffect = 0; // date and time as text, year first
    clock.nSpeed = 500;
    clock.stTarget = midnight();
    addWindow(data.program, KindDateTime, RECT{0, 40, 150, 200}, QStringLiteral("Clock"), clock);

    PLAYITEMINFO picture = CProgramData::MakeItem(KindFile, kPicturePath);
    picture.strText = QString();
    picture.nEffectParam = 1;
    picture.nStayTime = 50;
    picture.stTarget = midnight();
    addWindow(data.program, KindFile, RECT{150, 40, 300, 200}, QStringLiteral("Picture"), picture);
    return data;
}

// One 300 x 200 page with a window for each text effect from 4009 to 4036, seven to a row:
// two rows of wide windows (40 x 28), then two rows of tall ones (28 x 44). Windows take
// the picture and a text line in turn; every item moves at the fastest speed, holds for no
// time and leaves downward (the text items leave at once), so that each list moves on
// within a second or two.
ProgramFileData effectsProgram()
{
    constexpr int kFirstEffect = 9;
    constexpr int kLastEffect = 36;
    constexpr int kColumns = 7;
    ProgramFileData data = oneGreyPage(QStringLiteral("Effects"));
    for (int effect = kFirstEffect; effect <= kLastEffect; ++effect) {
        const int index = effect - kFirstEffect;
        const int row = index / kColumns;
        const int column = index % kColumns;
        const bool wide = row < 2;
        const int left = column * 42 + (wide ? 0 : 6);
        const int top = wide ? row * 30 : 60 + (row - 2) * 48;
        const RECT rect{left, top, left + (wide ? 40 : 28), top + (wide ? 28 : 44)};
        const QString name = QStringLiteral("Effect %1").arg(4000 + effect);
        PLAYITEMINFO item = index % 2 == 0 ? CProgramData::MakeItem(KindFile, kPicturePath)
                                           : CProgramData::MakeItem(KindSingleText, QString());
        if (index % 2 != 0) {
            item.strText = QString::number(4000 + effect);
            item.crText = 0x0000FFFF;
        } else {
            item.strText = QString();
        }
        item.nEffect = effect;
        item.nExitEffect = 3; // move down
        item.nSpeed = 1;
        item.nStayTime = 0;
        item.stTarget = midnight();
        addWindow(data.program, index % 2 == 0 ? KindFile : KindSingleText, rect, name, item);
    }
    return data;
}

// A 64 x 48 picture: colour bars over a grey ramp.
QImage samplePicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    const QRgb bars[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, y < 32 ? bars[x / 16] : qRgb(x * 4, x * 4, x * 4));
    return image;
}

QByteArray withSelector(char selector, const QByteArray& file)
{
    return QByteArray(1, selector) + file;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void writeSamplesAndSeeds()
{
    const QByteArray sample = ProgramFileWriter(kEnglishNoLimit).encode(sampleProgram(), TimerSection::Saved);
    writeFile(kSamples + QStringLiteral("sample.pro"), sample);
    writeFile(kSamples + QStringLiteral("effects.pro"),
              ProgramFileWriter(kEnglishNoLimit).encode(effectsProgram(), TimerSection::Saved));
    ASSERT_TRUE(samplePicture().save(kSamples + QStringLiteral("sample.bmp"), "BMP"));

    // Seeds: the first byte picks the section (0 none, 1 saved, 2 automatic; bit 2 the saved form).
    ProgramFileData timed = sampleProgram();
    auto entry = std::make_unique<LedTimer>();
    entry->strFile = QStringLiteral("sample.pro");
    entry->strTimeFrom = QStringLiteral("08:00");
    entry->strWeekText = kEnglishNoLimit;
    timed.timers.push_back(std::move(entry));
    auto weekly = std::make_unique<LedTimer>();
    weekly->bWeekday[0] = 1;
    timed.timers.push_back(std::move(weekly));
    const QString program = kSeeds + QStringLiteral("program_file_fuzzer/");
    writeFile(program + QStringLiteral("sample"), withSelector(0, sample));
    writeFile(program + QStringLiteral("automatic"),
              withSelector(2, ProgramFileWriter(kEnglishNoLimit).encode(timed, TimerSection::Automatic)));
    timed.timers.erase(timed.timers.begin());
    writeFile(program + QStringLiteral("saved-weekdays"),
              withSelector(5, ProgramFileWriter(kEnglishNoLimit).encode(timed, TimerSection::Saved)));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SamplePrograms, ShippedSampleIsWhatTheWriterMakesAndReadsBack)
{
    if (qEnvironmentVariableIsSet("LED_WRITE_SAMPLES"))
        writeSamplesAndSeeds();

    const QByteArray shipped = readFile(kSamples + QStringLiteral("sample.pro"));
    EXPECT_EQ(shipped, ProgramFileWriter(kEnglishNoLimit).encode(sampleProgram(), TimerSection::Saved));

    const ProgramFileDecoded read =
        ProgramFileReader(TimerFormWeekText, QString()).decode(shipped, TimerSection::Saved);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.data.program.GetPageCount(), 1);
    ASSERT_EQ(read.data.program.GetWindowCount(0), 3);
    PlayItemRef picture;
    read.data.program.GetItem(picture, 0, 2, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->value().nFileType, FileTypePicture);
    EXPECT_FALSE(QImage(QStringLiteral(LED_SOURCE_DIR "/") + picture->value().strPath).isNull());
}

TEST(SamplePrograms, ShippedEffectsSampleHasAWindowForEachEffect)
{
    const QByteArray shipped = readFile(kSamples + QStringLiteral("effects.pro"));
    EXPECT_EQ(shipped, ProgramFileWriter(kEnglishNoLimit).encode(effectsProgram(), TimerSection::Saved));

    const ProgramFileDecoded read =
        ProgramFileReader(TimerFormWeekText, QString()).decode(shipped, TimerSection::Saved);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.data.program.GetWindowCount(0), 28);
    for (int w = 0; w < 28; ++w) {
        PlayItemRef item;
        read.data.program.GetItem(item, 0, w, 0);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value().nEffect, 9 + w);
    }
}

} // namespace
