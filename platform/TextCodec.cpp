#include "TextCodec.h"

#include <QTextCodec>

#include <algorithm>

namespace TextCodec {
namespace {

QTextCodec* gbk()
{
    // Qt's GBK codec is built in (the ICU or the own codec table), so it never is null.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QString fromCodePage(const QByteArray& bytes)
{
    return fromCodePage(bytes.constData(), bytes.size());
}

QString fromCodePage(const char* bytes, int length)
{
    if (length <= 0)
        return QString();
    // A lead byte at the very end would be held back for input that never comes
    // and vanish; a line feed (never a trail byte) after the text makes the codec
    // report it as invalid, and is taken off again.
    QByteArray terminated(bytes, length);
    terminated.append('\n');
    QString text = gbk()->toUnicode(terminated);
    if (text.endsWith(QChar('\n')))
        text.chop(1);
    return text;
}

QByteArray toCodePage(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    return gbk()->fromUnicode(text);
}

bool canEncodeInCodePage(const QString& text)
{
    return gbk()->canEncode(text);
}

QString fromUtf16Le(const QByteArray& bytes)
{
    const int units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    QChar* out = text.data();
    for (int i = 0; i < units; ++i)
        out[i] = QChar(static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
    return text;
}

QByteArray toUtf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    for (int i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<unsigned char>(in[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
    }
    return bytes;
}

QString fromFixed(const char16_t* chars, std::size_t capacity)
{
    // Copied unit for unit: QString::fromUtf16 would take a leading U+FEFF or U+FFFE for a
    // byte-order mark and drop it or swap the text.
    const char16_t* end = std::find(chars, chars + capacity, u'\0');
    return QString(reinterpret_cast<const QChar*>(chars), static_cast<int>(end - chars));
}

void toFixed(const QString& text, char16_t* chars, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(text.size()), capacity - 1);
    // Never keep the first half of a surrogate pair without its second half.
    if (count > 0 && count < static_cast<std::size_t>(text.size()) &&
        text.at(static_cast<int>(count - 1)).isHighSurrogate())
        --count;
    for (std::size_t i = 0; i < count; ++i)
        chars[i] = text.at(static_cast<int>(i)).unicode();
    std::fill(chars + count, chars + capacity, u'\0');
}

} // namespace TextCodec
