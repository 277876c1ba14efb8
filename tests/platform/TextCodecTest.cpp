#include "TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, CodePageIsGbk)
{
    // "中文" in code page 936: 中 = D6 D0, 文 = CE C4.
    const QByteArray gbk("\xD6\xD0\xCE\xC4", 4);
    EXPECT_EQ(TextCodec::fromCodePage(gbk), QStringLiteral("中文"));
    EXPECT_EQ(TextCodec::toCodePage(QStringLiteral("中文")), gbk);
    EXPECT_EQ(TextCodec::toCodePage(QStringLiteral("A1")), QByteArray("A1"));
}

TEST(TextCodec, BadOrUnmappableTextDoesNotFail)
{
    // A lead byte with no trail byte decodes to a replacement character, not to nothing.
    const QString decoded = TextCodec::fromCodePage(QByteArray("A\xD6", 2));
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded.at(0), QChar('A'));
    EXPECT_EQ(decoded.at(1), QChar(QChar::ReplacementCharacter));
    // A character GBK cannot hold (an emoji) becomes '?' instead of vanishing.
    EXPECT_EQ(TextCodec::toCodePage(QString::fromUtf8("a\xF0\x9F\x98\x80")), QByteArray("a?"));
}

TEST(TextCodec, Utf16LeBytes)
{
    const QByteArray bytes("\x2D\x4E\x41\x00", 4); // 中 U+4E2D, 'A'
    EXPECT_EQ(TextCodec::fromUtf16Le(bytes), QStringLiteral("中A"));
    EXPECT_EQ(TextCodec::toUtf16Le(QStringLiteral("中A")), bytes);
    EXPECT_EQ(TextCodec::fromUtf16Le(QByteArray("\x41\x00\x42", 3)), QStringLiteral("A")); // odd byte dropped
}

TEST(TextCodec, FixedArraysAlwaysEndInZero)
{
    char16_t face[5];
    std::fill(std::begin(face), std::end(face), u'x');
    TextCodec::toFixed(QStringLiteral("Arial"), face);
    EXPECT_EQ(TextCodec::fromFixed(face), QStringLiteral("Aria"));
    EXPECT_EQ(face[4], u'\0');

    TextCodec::toFixed(QStringLiteral("宋体"), face);
    EXPECT_EQ(TextCodec::fromFixed(face), QStringLiteral("宋体"));
    EXPECT_EQ(face[2], u'\0');
    EXPECT_EQ(face[4], u'\0');

    // A surrogate pair that does not fit whole is left out rather than split.
    TextCodec::toFixed(QString::fromUtf8("abc\xF0\x9F\x98\x80"), face);
    EXPECT_EQ(TextCodec::fromFixed(face), QStringLiteral("abc"));

    // A full array without a zero is read up to its end, never past it.
    const char16_t full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(TextCodec::fromFixed(full), QStringLiteral("abc"));

    // A leading U+FEFF or U+FFFE is text, not a byte-order mark.
    const char16_t marked[2][4] = {{u'\uFEFF', u'a', u'b', u'\0'}, {u'\uFFFE', u'a', u'b', u'\0'}};
    for (int i = 0; i < 2; ++i) {
        const QString text = TextCodec::fromFixed(marked[i]);
        ASSERT_EQ(text.size(), 3) << i;
        EXPECT_EQ(text.at(0).unicode(), marked[i][0]) << i;
        EXPECT_EQ(text.mid(1), QStringLiteral("ab")) << i;
    }
}
