// The main program plays the sample programs offscreen: the output window's pictures, the
// sending library's trace, the items each window started and the workers after Stop.
#include "ChildRun.h"
#include "ProgramFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class PlayRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(copyProgramFolder(path("bin")));
        for (const char* folder : {"run", "captures"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
        QFile::setPermissions(path("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // The rectangle and text colour of the sample's date and time window.
    struct ClockWindow
    {
        QRect rect;
        QRgb text = 0;
    };
    ClockWindow sampleClock()
    {
        int mark = 0;
        ProgramFile::Load load =
            ProgramFile::Open(path("bin/resources/samples/sample.pro"), TimerSection::Saved, mark);
        ClockWindow clock;
        for (int w = 0; w < load.data.program.GetWindowCount(0); ++w) {
            PLAYWINDOWINFO window;
            load.data.program.GetWindow(window, 0, w);
            PlayItemRef item;
            load.data.program.GetItem(item, 0, w, 0);
            if (window.nKind != KindDateTime || !item)
                continue;
            const RECT& r = window.rcWindow;
            clock.rect = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            const COLORREF colour = item->value().crText;
            clock.text = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        }
        return clock;
    }

    // The sample program with its text line scanned in at the fastest speed and held for no
    // time, so that the text comes and goes within the run; saved beside the program folder.
    QString fastSample()
    {
        int mark = 0;
        ProgramFile::Load load =
            ProgramFile::Open(path("bin/resources/samples/sample.pro"), TimerSection::Saved, mark);
        EXPECT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
        PlayItemRef text;
        load.data.program.GetItem(text, 0, 0, 0);
        EXPECT_TRUE(text);
        if (text)
            text->edit([](PLAYITEMINFO& item) {
                item.nSpeed = 1;
                // The clock window never ends its item: the text line, scanned in down its
                // 40 rows, held for no time and leaving downward, ends the play cycles.
                item.nEffect = 7;     // scan down
                item.nExitEffect = 3; // exit: move down
                item.nStayTime = 0;
            });
        const QString file = path("sample-fast.pro");
        EXPECT_TRUE(ProgramFile::Save(file, load.data, TimerSection::Saved, mark));
        return file;
    }

    // Plays `program`, takes `frames` pictures and closes; the program's output.
    QByteArray run(const QString& program, int frames)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("HEXTRANE_TRACE"), path("trace"));
        environment.insert(QStringLiteral("CORVANE_PLAY_CAPTURE"), path("captures"));
        environment.insert(QStringLiteral("CORVANE_PLAY_FRAMES"), QString::number(frames));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.*.info=true"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The sample's item paths are relative to the program folder.
        process.setWorkingDirectory(path("bin"));
        process.start(path("bin/corvane"), {program});
        EXPECT_TRUE(process.waitForStarted(30000));
        EXPECT_TRUE(process.waitForFinished(120000)) << "the run did not end";
        const QByteArray output = process.readAll();
        EXPECT_EQ(childRunProblems(process, output), QString()) << output.toStdString();
        return output;
    }

    // Traced calls of one function: {argument, thread}.
    std::vector<std::pair<QString, QString>> traced(const QByteArray& function) const
    {
        QFile file(path("trace"));
        std::vector<std::pair<QString, QString>> calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 3 && fields[0] == function)
                calls.emplace_back(QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]));
        }
        return calls;
    }

    QTemporaryDir m_dir;
};

TEST_F(PlayRun, SampleProgramPlaysUntilStopAndTellsTheSendingLibrary)
{
    constexpr int kFrames = 12; // three seconds, one picture every 250 ms
    const QByteArray output = run(fastSample(), kFrames);
    ASSERT_TRUE(output.contains("corvane.playtest: playing: true")) << output.toStdString();

    // The sample: a 300 x 200 page with a text line at the top, a clock at the lower left
    // and a picture of colour bars (red, green, blue, white) over a grey ramp at the lower right.
    std::vector<QImage> textLines;
    const ClockWindow clock = sampleClock();
    ASSERT_FALSE(clock.rect.isEmpty()) << "the sample has a date and time window";
    std::vector<QImage> clockPictures;
    // Each window shows once its worker has set up, which a loaded machine can delay by a
    // few pictures; from then on it stays.
    int barsFrom = -1;
    for (int i = 0; i < kFrames; ++i) {
        const QImage picture(path("captures") +
                             QStringLiteral("/capture_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(picture.size(), QSize(300, 200)) << i;
        textLines.push_back(picture.copy(0, 0, 300, 40));
        clockPictures.push_back(picture.copy(clock.rect));
        if (barsFrom < 0 && picture.pixel(165, 80) == qRgb(255, 0, 0))
            barsFrom = i;
        if (barsFrom < 0)
            continue;
        EXPECT_EQ(picture.pixel(165, 80), qRgb(255, 0, 0)) << i;
        EXPECT_EQ(picture.pixel(205, 80), qRgb(0, 255, 0)) << i;
        EXPECT_EQ(picture.pixel(240, 80), qRgb(0, 0, 255)) << i;
        EXPECT_EQ(picture.pixel(285, 80), qRgb(255, 255, 255)) << i;
        // While playing the page's grey is not painted under the windows.
        EXPECT_NE(picture.pixel(2, 198), qRgb(128, 128, 128)) << i;
    }
    ASSERT_GE(barsFrom, 0) << "the picture window never showed";

    // The text moves in: its line shows yellow text somewhere, and not the same in every picture.
    int withText = 0;
    int changes = 0;
    for (std::size_t i = 0; i < textLines.size(); ++i) {
        bool yellow = false;
        for (int y = 0; y < 40 && !yellow; ++y)
            for (int x = 0; x < 300 && !yellow; ++x)
                yellow = qRed(textLines[i].pixel(x, y)) > 200 && qGreen(textLines[i].pixel(x, y)) > 200 &&
                         qBlue(textLines[i].pixel(x, y)) < 60;
        withText += yellow ? 1 : 0;
        if (i > 0 && textLines[i] != textLines[i - 1])
            ++changes;
    }
    EXPECT_GT(withText, 0) << "no picture shows the text";
    EXPECT_GT(changes, 0) << "the text line never moved";

    // The clock window shows its text (the date and the running time) in its text colour,
    // and over three seconds the seconds move on.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    const auto clockText = [&](const QImage& picture) {
        int textPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                textPixels += near(picture.pixel(x, y), clock.text) ? 1 : 0;
        return textPixels > 20;
    };
    std::size_t clockFrom = 0;
    while (clockFrom < clockPictures.size() && !clockText(clockPictures[clockFrom]))
        ++clockFrom;
    ASSERT_LT(clockFrom + 5, clockPictures.size()) << "the clock showed its text late or never";
    int clockChanges = 0;
    for (std::size_t i = clockFrom; i < clockPictures.size(); ++i) {
        EXPECT_TRUE(clockText(clockPictures[i])) << "no clock text in picture " << i;
        if (i > clockFrom && clockPictures[i] != clockPictures[i - 1])
            ++clockChanges;
    }
    EXPECT_GT(clockChanges, 0) << "the clock never moved on";

    // Play announces the program, every play cycle tells 0 then 1, and Stop ends with 0.
    const auto starts = traced("SetProgramStart");
    QStringList arguments;
    for (const auto& call : starts)
        arguments << call.first;
    ASSERT_GE(arguments.size(), 5) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(arguments[0], QStringLiteral("0")) << "Play stops first";
    EXPECT_EQ(arguments[1], QStringLiteral("1")) << "then announces the program";
    EXPECT_TRUE(arguments.mid(2).join(QLatin1Char(' ')).contains(QStringLiteral("0 1")))
        << "a play cycle: " << arguments.join(QLatin1Char(' ')).toStdString();
    // Nothing announces the program again once Stop has told 0.
    const int lastOne = arguments.lastIndexOf(QStringLiteral("1"));
    ASSERT_LT(lastOne, arguments.size() - 1);
    for (const QString& argument : arguments.mid(lastOne + 1))
        EXPECT_EQ(argument, QStringLiteral("0"));
    // Every call comes from the user-interface thread, the one that set the send mode.
    const auto sendMode = traced("SetSendMode");
    ASSERT_FALSE(sendMode.empty());
    for (const auto& call : starts)
        EXPECT_EQ(call.second, sendMode.front().second);

    // After Stop no worker runs.
    QFile stopped(path("captures") + QStringLiteral("/stopped"));
    ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
    EXPECT_EQ(stopped.readAll(), QByteArray("workers=0\n"));
}

// One window per text effect from 4009 to 4036 (resources/samples/effects.pro): every
// window's item ends and its list starts it again, and the picture windows show the picture.
TEST_F(PlayRun, EffectsSamplePlaysEveryEffectAndEveryWindowMovesOn)
{
    constexpr int kFrames = 16; // four seconds; each item ends within about one
    const QByteArray output = run(path("bin/resources/samples/effects.pro"), kFrames);
    ASSERT_TRUE(output.contains("corvane.playtest: playing: true")) << output.toStdString();

    int mark = 0;
    const ProgramFile::Load load =
        ProgramFile::Open(path("bin/resources/samples/effects.pro"), TimerSection::Saved, mark);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    const int windows = load.data.program.GetWindowCount(0);
    ASSERT_EQ(windows, 28);

    // Items started per window: a second start means the first item ended and the list moved on.
    QFile file(path("captures") + QStringLiteral("/items"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no item counts were written";
    std::map<int, int> started;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "0")
            started[fields[1].toInt()] = fields[2].toInt();
    }
    for (int w = 0; w < windows; ++w) {
        PLAYWINDOWINFO window;
        load.data.program.GetWindow(window, 0, w);
        EXPECT_GE(started[w], 2) << window.strName.toStdString() << " never moved on";
    }

    // The picture windows (every other one) show their colour bars in some picture.
    for (int w = 0; w < windows; w += 2) {
        PLAYWINDOWINFO window;
        load.data.program.GetWindow(window, 0, w);
        const RECT& r = window.rcWindow;
        bool shown = false;
        for (int i = 0; i < kFrames && !shown; ++i) {
            const QImage picture(path("captures") +
                                 QStringLiteral("/capture_%1.png").arg(i, 2, 10, QLatin1Char('0')));
            ASSERT_EQ(picture.size(), QSize(300, 200)) << i;
            for (int y = r.top; y < r.bottom && !shown; ++y)
                for (int x = r.left; x < r.right && !shown; ++x)
                    shown = picture.pixel(x, y) == qRgb(255, 0, 0);
        }
        EXPECT_TRUE(shown) << window.strName.toStdString() << " never showed its picture";
    }

    QFile stopped(path("captures") + QStringLiteral("/stopped"));
    ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
    EXPECT_EQ(stopped.readAll(), QByteArray("workers=0\n"));
}

} // namespace
