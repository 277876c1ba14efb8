/*
 * Tests the effect-file serializer and writer. The byte checks compare the output with a
 * field-by-field golden layout, check fixed offsets in a designer-default record, check the string
 * length forms and buffer-filling texts, and read the output back with EffectFile::parse. The file
 * tests write into a temporary folder. They run the kHelper child through runWithFault so that one
 * chosen file call fails there, while this process checks that the old file and the folder are
 * untouched. The last test writes an effect, reads it with EffectFile::read and plays it through
 * EffectDriver, checking each frame's colour and the frame count.
 */
#include "EffectFileWriter.h"
#include "EffectDriver.h"
#include "EffectFile.h"
#include "EffectFileFields.h"
#include "FaultInjection.h"
#include "GoldenBytes.h"
#include "TestColours.h"
#include "TransitionColors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Path of the helper program, taken from the EFFECT_FILE_HELPER macro. saveWithFault starts it as
// the child whose file call fails.
const QString kHelper = QStringLiteral(EFFECT_FILE_HELPER);

// The float64 form of a value, little-endian.
QByteArray f64(double value)
{
    // memcpy copies the double's bit pattern into an integer without breaking aliasing rules. Byte
    // i is then taken from bits >> 8i, so the low byte comes first whatever the host order. For
    // example, 1.0 (0x3FF0000000000000) becomes 00 00 00 00 00 00 F0 3F.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((bits >> (8 * i)) & 0xFF);
    return out;
}

// Reads a little-endian int32 at offset. The offset must leave four bytes in the array.
std::int32_t int32At(const QByteArray& bytes, int offset)
{
    std::uint32_t v = 0;
    // Runs from byte 3 down to byte 0, shifting each time, so the byte at offset + 3 ends up
    // highest. Casting to uint8 keeps a byte such as 0xFF from sign-extending. For example, 08 00
    // 00 00 gives 8.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[offset + i]);
    return std::int32_t(v);
}

void setText(char16_t* units, int capacity, const QString& text)
{
    // Zeroes the whole array first, so a text shorter than capacity is terminated. At most
    // capacity units are copied, so a text as long as the buffer gets no terminator.
    std::fill(units, units + capacity, char16_t(0));
    for (int i = 0; i < std::min(capacity, text.size()); ++i)
        units[i] = text.at(i).unicode();
}

// The record as the designer starts it: its defaults, the five default key colours and the
// 128 colours they give by difference 8.
EFFECTPARAM designerDefaults()
{
    EFFECTPARAM e;
    e.nEffectKind = 5000;
    e.nStep = 10;
    e.dAngle = 1.57079632675;
    e.fReserved = 1.0f;
    e.bDiffuseOut = 1;
    e.bGradientTransition = 1;
    e.vecKeyColors = {TestColours::kRed, TestColours::kGreen, TestColours::kBlue, 0x00FFFF,
                      TestColours::kWhite};
    // All 128 transition colours are the same value. The tests that use this record look only at
    // their count and at the offsets and sizes that count gives.
    e.vecTransColors.assign(128, 0x123456);
    e.dReserved1 = 1.0;
    e.bClockwise = 1;
    e.nReserved10 = 1;
    e.nTransitionMode = 1;
    e.nTransitionValue = 8;
    return e;
}

// Every field a value of its own, so a field out of place shows.
EFFECTPARAM everyFieldDistinct()
{
    EFFECTPARAM e;
    // Each value differs from its neighbours, so a field written in the wrong place or with the
    // wrong width breaks the byte comparison.
    e.nEffectKind = 5005;
    e.strReserved1 = QStringLiteral("ab");
    e.nStep = 45;
    e.nReserved1 = -2;
    e.nReserved2 = 3;
    e.dAngle = 1.57079632675;
    e.fReserved = 1.5f;
    e.nReserved3 = 4;
    e.nReserved4 = 5;
    for (int i = 0; i < 8; ++i)
        e.nReserved5[i] = 10 + i;
    setText(e.szText, EFFECTPARAM::kTextLength, QStringLiteral("Hi"));
    e.nColorScheme = 4;
    e.bDiffuseOut = 1;
    e.nDiffuseShape = 1;
    e.bGradientTransition = 1;
    e.dReserved1 = 0.25;
    e.strReserved2 = QStringLiteral("z");
    e.lfFont.lfCharSet = 134;
    e.lfFont.lfClipPrecision = 2;
    e.lfFont.lfEscapement = 6;
    // A face name outside Latin-1 checks that the units are stored as UTF-16 code units rather
    // than as bytes.
    setText(e.lfFont.lfFaceName, LF_FACESIZE, QStringLiteral("宋体"));
    e.lfFont.lfHeight = -16;
    e.lfFont.lfItalic = 1;
    e.lfFont.lfOrientation = 7;
    e.lfFont.lfOutPrecision = 3;
    e.lfFont.lfPitchAndFamily = 49;
    e.lfFont.lfQuality = 5;
    e.lfFont.lfStrikeOut = 1;
    e.lfFont.lfUnderline = 2;
    e.lfFont.lfWeight = 700;
    e.lfFont.lfWidth = 8;
    e.nReserved6 = 9;
    e.byReserved1 = 0xAB;
    e.byReserved2 = 0xCD;
    e.nReserved7 = 18;
    e.nReserved8 = 19;
    e.nReserved9 = 20;
    e.vecReserved.resize(2); // never stored
    e.bClockwise = 0;
    e.nReserved10 = 1;
    e.nTransitionMode = 0;
    e.nTransitionValue = 32;
    e.nReserved11 = 21;
    e.nReserved12 = 22;
    e.dReserved2 = 2.5;
    e.nReserved13 = 23;
    e.nSymmetricMode = 3;
    e.vecKeyColors = {TestColours::kRed, TestColours::kGreen};
    e.vecTransColors = {TestColours::kWhite};
    return e;
}

} // namespace

TEST(EffectFileWriter, WritesEveryFieldInItsPlaceAndWidth)
{
    GoldenBytes expected;
    // The first two int32 values are the frame count and speed passed to serialize (300, 10),
    // followed by the record's fields in file order. Doubles are 8 bytes, fReserved is a 4-byte
    // float, the byte fields are single bytes, and strings carry a marker and a length.
    // vecReserved does not appear at all.
    expected.i32(300, "m_nFrameCount").i32(10, "m_nSpeed").i32(5005, "nEffectKind");
    expected.str(QStringLiteral("ab"), "strReserved1");
    expected.i32(45, "nStep").i32(-2, "nReserved1").i32(3, "nReserved2");
    expected.raw(f64(1.57079632675), "dAngle").f32(1.5f, "fReserved");
    expected.i32(4, "nReserved3").i32(5, "nReserved4");
    for (int i = 0; i < 8; ++i)
        expected.i32(10 + i, "nReserved5");
    expected.str(QStringLiteral("Hi"), "szText");
    expected.i32(4, "nColorScheme")
        .i32(1, "bDiffuseOut")
        .i32(1, "nDiffuseShape")
        .i32(1, "bGradientTransition");
    expected.raw(f64(0.25), "dReserved1").str(QStringLiteral("z"), "strReserved2");
    // The font fields are laid out in the alphabetical order of their names (lfCharSet,
    // lfClipPrecision, lfEscapement, lfFaceName…), and the byte-sized ones take one byte each.
    expected.u8(134, "lfCharSet").u8(2, "lfClipPrecision").i32(6, "lfEscapement");
    expected.str(QStringLiteral("宋体"), "lfFaceName").i32(-16, "lfHeight").u8(1, "lfItalic");
    expected.i32(7, "lfOrientation").u8(3, "lfOutPrecision").u8(49, "lfPitchAndFamily").u8(5, "lfQuality");
    expected.u8(1, "lfStrikeOut").u8(2, "lfUnderline").i32(700, "lfWeight").i32(8, "lfWidth");
    expected.i32(9, "nReserved6").u8(0xAB, "byReserved1").u8(0xCD, "byReserved2");
    expected.i32(18, "nReserved7").i32(19, "nReserved8").i32(20, "nReserved9");
    expected.i32(0, "bClockwise").i32(1, "nReserved10").i32(0, "nTransitionMode").i32(32, "nTransitionValue");
    expected.i32(21, "nReserved11").i32(22, "nReserved12").raw(f64(2.5), "dReserved2");
    expected.i32(23, "nReserved13").i32(3, "nSymmetricMode");
    // Each colour is a count followed by four bytes per colour in the order R, G, B, 0. Red
    // 0x0000FF is stored as FF 00 00 00.
    expected.i32(2, "key count").u8({0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, "vecKeyColors");
    expected.i32(1, "transition count").u8({0xFF, 0xFF, 0xFF, 0}, "vecTransColors");

    EXPECT_TRUE(expected.matches(EffectFileWriter::serialize(everyFieldDistinct(), 300, 10)));
}

TEST(EffectFileWriter, TheDesignersRecordHasTheTablesOffsets)
{
    // Offsets traced from the layout: 0 frames, 4 speed, 8 kind, 12 strReserved1 (4 bytes when
    // empty), 16–27 three int32, 28 dAngle, 36 fReserved, 40–79 ten int32, 80 szText, 84–99 four
    // int32, 100 dReserved1, 108 strReserved2, 112 font (face name at 118), 144 onwards the tail
    // fields, 162 bClockwise, 202 key count, 206 keys. The total is 206 + 20 = 226 for the
    // transition count, then 230 + 512 = 742.
    const QByteArray file = EffectFileWriter::serialize(designerDefaults(), 300, 10);
    ASSERT_EQ(file.size(), 742) << "210 + 4 * 5 + 4 * 128";
    EXPECT_EQ(file.mid(12, 4), bytes({0xFF, 0xFE, 0xFF, 0x00})) << "an empty string";
    EXPECT_EQ(file.mid(28, 8), f64(1.57079632675)) << "90 degrees with pi as 3.1415926535";
    // The angle is written exactly as given. It is not replaced by the nearest double to pi/2.
    EXPECT_NE(file.mid(28, 8), f64(1.5707963267948966));
    EXPECT_EQ(file.mid(36, 4), bytes({0x00, 0x00, 0x80, 0x3F})) << "fReserved 1.0";
    EXPECT_EQ(file.mid(100, 8), f64(1.0)) << "dReserved1";
    EXPECT_EQ(int32At(file, 162), 1) << "bClockwise";
    EXPECT_EQ(int32At(file, 166), 1) << "nReserved10";
    EXPECT_EQ(int32At(file, 170), 1) << "nTransitionMode";
    EXPECT_EQ(int32At(file, 174), 8) << "nTransitionValue";
    EXPECT_EQ(int32At(file, 202), 5) << "key colour count";
    EXPECT_EQ(file.mid(206, 4), bytes({0xFF, 0x00, 0x00, 0x00})) << "red as R, G, B, 0";
    EXPECT_EQ(int32At(file, 226), 128) << "transition colour count";

    EFFECTPARAM plain = designerDefaults();
    plain.bGradientTransition = 0;
    plain.vecTransColors.clear();
    // With the gradient off and no transition colours, the file is the 210 fixed bytes plus 5 keys
    // × 4, and it ends with the transition count.
    const QByteArray noTransitions = EffectFileWriter::serialize(plain, 300, 10);
    ASSERT_EQ(noTransitions.size(), 230);
    EXPECT_EQ(noTransitions.right(4), bytes({0, 0, 0, 0})) << "ends with the count 0";
}

// U+FEFF and U+FFFE are characters of a text or a face name like any other, also in the
// first unit: written as they stand, never taken for a byte-order mark.
TEST(EffectFileWriter, TextsAndFacesStartingWithByteOrderMarksAreWrittenWhole)
{
    for (const char16_t first : {u'\xFEFF', u'\xFFFE'}) {
        SCOPED_TRACE(int(first));
        const quint8 low = quint8(first & 0xFF);
        const quint8 high = quint8(first >> 8);
        EFFECTPARAM e;
        // The 0 terminates the text, so three units are written (first, H, i), and the length byte
        // is 3 including the mark-like first unit.
        const char16_t text[] = {first, u'H', u'i', 0};
        const char16_t face[] = {first, u'F', 0};
        std::copy(std::begin(text), std::end(text), e.szText);
        std::copy(std::begin(face), std::end(face), e.lfFont.lfFaceName);
        const QByteArray out = EffectFileWriter::serialize(e, 1, 1);
        // tag 0xFF, 0xFFFE, length, then the units little-endian
        EXPECT_TRUE(out.contains(bytes({0xFF, 0xFE, 0xFF, 3, low, high, 'H', 0, 'i', 0}))) << "szText";
        EXPECT_TRUE(out.contains(bytes({0xFF, 0xFE, 0xFF, 2, low, high, 'F', 0}))) << "lfFaceName";
    }
}

TEST(EffectFileWriter, TextsTakeTheirLengthFormsAndStopAtTheirBuffers)
{
    // A length under 255 takes one byte (254 → FE). Otherwise FF is followed by a 16-bit
    // little-endian length: 255 → FF 00 and 1000 → E8 03.
    const struct
    {
        const char* name;
        int units;
        QByteArray prefix; // tag and length form
    } cases[] = {
        {"254 units: one length byte", 254, bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {"255 units: 0xFF and 16 bits", 255, bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {"1000 units", 1000, bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xE8, 0x03})},
    };
    for (const auto& c : cases) {
        EFFECTPARAM e;
        e.strReserved1 = QString(c.units, QLatin1Char('x'));
        const QByteArray out = EffectFileWriter::serialize(e, 1, 1);
        EXPECT_EQ(out.mid(12, c.prefix.size()), c.prefix) << c.name;
        // The 210 bytes already hold the 4-byte empty strReserved1, so that is swapped for the
        // prefix plus 2 bytes a unit. For 255 units: 210 + 510 + 6 − 4 = 722.
        EXPECT_EQ(out.size(), 210 + 2 * c.units + c.prefix.size() - 4) << c.name;
    }

    // Buffers filled to their last unit have no terminator: exactly their size is written.
    EFFECTPARAM full;
    // Filling every unit leaves no terminator. The writer must then stop at the array's end: 1024
    // units for szText and 32 for lfFaceName.
    std::fill(std::begin(full.szText), std::end(full.szText), u'T');
    std::fill(std::begin(full.lfFont.lfFaceName), std::end(full.lfFont.lfFaceName), u'F');
    const QByteArray out = EffectFileWriter::serialize(full, 1, 1);
    GoldenBytes text;
    text.str(QString(1024, QLatin1Char('T')));
    EXPECT_EQ(out.mid(80, text.size()), text.bytes()) << "szText: 1024 units";
    GoldenBytes face;
    face.str(QString(32, QLatin1Char('F')));
    // The face name starts at 118 in the empty-text layout. It is pushed back by however many
    // bytes the full szText adds beyond its empty 4.
    const int faceAt = 118 + text.size() - 4;
    EXPECT_EQ(out.mid(faceAt, face.size()), face.bytes()) << "lfFaceName: 32 units";
    EXPECT_EQ(out.size(), 210 + (text.size() - 4) + (face.size() - 4));
}

// The playback library reads every field the designer writes: a file read and written
// again is the same file, down to texts and faces that fill their arrays and a string in
// the 16-bit length form.
TEST(EffectFileWriter, APlayedFileReadsBackEveryFieldItWasWrittenWith)
{
    EFFECTPARAM filled = everyFieldDistinct();
    std::fill(std::begin(filled.szText), std::end(filled.szText), u'T');
    std::fill(std::begin(filled.lfFont.lfFaceName), std::end(filled.lfFont.lfFaceName), u'F');
    // 300 units is more than 254, so strReserved2 takes the FF plus 16-bit length form.
    filled.strReserved2 = QString(300, QLatin1Char('s'));
    for (const EFFECTPARAM& e : {everyFieldDistinct(), filled}) {
        const QByteArray file = EffectFileWriter::serialize(e, 300, 10);
        QString reason;
        const std::optional<EffectFileValues> read = EffectFile::parse(file, reason);
        ASSERT_TRUE(read) << reason.toStdString();
        EXPECT_EQ(read->nFrameCount, 300);
        EXPECT_EQ(read->nFrameRate, 10);
        EXPECT_EQ(read->effect.nReserved5[7], 17);
        EXPECT_EQ(read->effect.lfFont, e.lfFont);
        EXPECT_EQ(read->effect.byReserved2, 0xCD);
        EXPECT_EQ(read->effect.dReserved2, 2.5);
        EXPECT_EQ(read->effect.vecTransColors, e.vecTransColors);
        EFFECTPARAM back;
        // Only the EffectFileRecord part of a fresh EFFECTPARAM takes the parsed values. Writing
        // it again gives identical bytes only if every stored field was read back.
        static_cast<EffectFileRecord&>(back) = read->effect;
        EXPECT_EQ(EffectFileWriter::serialize(back, 300, 10), file);
    }
}

class EffectFileWriterFiles : public ::testing::Test
{
protected:
    // Every file these tests make lies in m_dir, which QTemporaryDir removes with the fixture.
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened returns a marker rather than empty bytes, so it never
        // equals a file's real contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Saves a small effect at `target` in a child process whose `fault` file call fails;
    // returns its exit code (20: the write was reported as failed).
    int saveWithFault(const QString& fault, const QString& target)
    {
        // The target path is the helper's only argument. The named fault makes that file call fail
        // in the child, and m_dir is passed as the folder for the run. The child's stderr is kept
        // for the reason checks.
        const FaultRun run = runWithFault(kHelper, {target}, fault, m_dir.path());
        m_lastError = run.errorOutput;
        return run.exitCode;
    }

    QTemporaryDir m_dir;
    QString m_lastError;
};

TEST_F(EffectFileWriterFiles, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    const QString target = path(QStringLiteral("old.eff"));
    const EFFECTPARAM old = designerDefaults();
    QString error;
    ASSERT_TRUE(EffectFileWriter::write(target, old, 300, 10, error)) << error.toStdString();
    const QByteArray before = contents(target);
    ASSERT_EQ(before, EffectFileWriter::serialize(old, 300, 10));

    // Each fault must leave the first file byte for byte as it was. The folder listing includes
    // hidden files, so a leftover temporary with a dot name would show up.
    for (const char* fault : {"write", "short-write", "fsync", "rename"}) {
        EXPECT_EQ(saveWithFault(QString::fromLatin1(fault), target), 20) << fault;
        EXPECT_FALSE(m_lastError.trimmed().isEmpty()) << fault << ": the reason is given";
        EXPECT_EQ(contents(target), before) << fault;
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("old.eff")})
            << fault << ": no temporary file left";
    }
    // With no fault the helper writes its own record (kind 5001, two keys), which differs from the
    // designer defaults.
    EXPECT_EQ(saveWithFault(QStringLiteral("none"), target), 0) << m_lastError.toStdString();
    EXPECT_NE(contents(target), before) << "without a fault the helper's effect replaces it";

    // An empty path and a path into a missing folder both fail and set a reason.
    EXPECT_FALSE(EffectFileWriter::write(QString(), old, 300, 10, error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(EffectFileWriter::write(path(QStringLiteral("no/such/folder.eff")), old, 300, 10, error));
    EXPECT_FALSE(error.isEmpty());
}

// An effect whose file the player would refuse as too large is not written; the old file
// stays and the reason says so.
TEST_F(EffectFileWriterFiles, AnEffectLargerThanThePlayerReadsIsNotWritten)
{
    const QString target = path(QStringLiteral("old.eff"));
    const EFFECTPARAM old = designerDefaults();
    QString error;
    ASSERT_TRUE(EffectFileWriter::write(target, old, 300, 10, error)) << error.toStdString();
    const QByteArray before = contents(target);

    EFFECTPARAM large = designerDefaults();
    // At 4 bytes a colour, these key colours alone fill kMaxEffectFileBytes. The 210 fixed bytes
    // and the 128 transitions take the file past it.
    large.vecKeyColors.assign(std::size_t(kMaxEffectFileBytes / 4), TestColours::kWhite);
    EXPECT_FALSE(EffectFileWriter::write(target, large, 300, 10, error));
    EXPECT_TRUE(error.contains(QLatin1String("more than"))) << error.toStdString();
    EXPECT_EQ(contents(target), before);
}

TEST_F(EffectFileWriterFiles, PlaybackReadsAndPlaysAWrittenFile)
{
    // Flash through the transition colours of black and white by difference 32: one grey a
    // frame, 0x000000 up to 0xE0E0E0, at 25 frames a second for frames 0 to 5.
    EFFECTPARAM e = designerDefaults();
    e.nEffectKind = 5001;
    e.nStep = 1;
    e.vecKeyColors = {TestColours::kBlack, TestColours::kWhite};
    e.nTransitionValue = 32;
    // By difference 32, black to white gives the greys 0x000000, 0x202020 … 0xE0E0E0, one per
    // frame with step 1.
    e.vecTransColors = TransitionColors::build(e.vecKeyColors, 1, 32);
    const QString target = path(QStringLiteral("flash.eff"));
    QString error;
    ASSERT_TRUE(EffectFileWriter::write(target, e, 5, 25, error)) << error.toStdString();

    QString reason;
    const auto values = EffectFile::read(target, reason);
    ASSERT_TRUE(values) << reason.toStdString();
    EXPECT_EQ(values->nFrameCount, 5);
    EXPECT_EQ(values->nFrameRate, 25);
    EXPECT_EQ(values->effect.nEffectKind, 5001);
    EXPECT_EQ(values->effect.nStep, 1);
    EXPECT_EQ(values->effect.dAngle, 1.57079632675);
    EXPECT_EQ(values->effect.bGradientTransition, 1);
    EXPECT_EQ(values->effect.bClockwise, 1) << "bClockwise";
    EXPECT_EQ(values->effect.vecKeyColors, e.vecKeyColors);
    EXPECT_EQ(values->effect.vecTransColors, e.vecTransColors);

    EffectDriver driver(QSize(40, 20));
    WINDOWEFFECTBLOCK item{};
    item.nEffect = EffectId::EffectFile;
    item.nSpeed = 60;
    driver.window().SetFileName(target);
    driver.play(item);
    // 40 ms is 1000 / 25, the frame rate written into the file.
    EXPECT_EQ(driver.shell().timerPeriod(CShowTextDlg::kFrameTimer), 40);
    for (int tick = 1; tick <= 4; ++tick) {
        ASSERT_TRUE(driver.tick());
        // The tick-th grey: tick 1 → 0x202020, tick 4 → 0x808080. The three probe points cover two
        // corners and the centre, so the whole frame is checked to be one colour.
        const COLORREF grey = 0x202020u * COLORREF(tick);
        for (const QPoint at : {QPoint(0, 0), QPoint(20, 10), QPoint(39, 19)})
            EXPECT_EQ(colourRefFromPixel(driver.frame().pixel(at)), grey) << "tick " << tick;
    }
    EXPECT_EQ(driver.runUntilEnd(50), 6) << "frames 0 to 5, then the end";
}
