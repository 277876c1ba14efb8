#include "SvgImages.h"

#include <QXmlStreamReader>

namespace SvgImages {

namespace {

// The address of an <image>: the attribute named href, whatever its namespace's prefix.
QString addressOf(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("href"))
            return attribute.value().toString().trimmed();
    }
    return QString();
}

} // namespace

Found find(const QByteArray& text)
{
    Found found;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("image"))
            continue;
        const QString address = addressOf(reader.attributes());
        if (address.isEmpty())
            continue;
        // As the decoder reads it: an address beginning "data" holds its picture after the
        // last "base64,", and has none without one; any other names a file.
        if (!address.startsWith(QLatin1String("data"))) {
            found.files.push_back(address);
            continue;
        }
        const int at = address.lastIndexOf(QLatin1String("base64,"));
        if (at >= 0)
            found.embedded.push_back(QByteArray::fromBase64(address.mid(at + 7).toLatin1()));
    }
    return found;
}

} // namespace SvgImages
