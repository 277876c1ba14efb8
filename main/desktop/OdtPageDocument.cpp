/*
 * Builds a minimal OpenDocument text package in memory: a manifest, a content part holding one
 * empty paragraph, and a styles part whose page layout carries the requested size and margins.
 * Each part is written as XML by xml(), and bytes() packs the parts into a StoredZip in a fixed
 * order. The master page points at the page layout by name, which is how the size reaches the
 * document's pages. Nothing is kept between calls.
 */
#include "OdtPageDocument.h"

#include "StoredZip.h"

#include <QXmlStreamWriter>

#include <functional>

namespace OdtPageDocument {

namespace {

// Namespace URIs of the OpenDocument vocabularies the parts use; each is bound to its usual prefix
// before the root element is written.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString kMimeType = QStringLiteral("application/vnd.oasis.opendocument.text");
// The ODF version stamped on the root element of each XML part.
const QString kOdfVersion = QStringLiteral("1.2");

QString points(double value)
{
    // Eight significant digits in 'g' form drop trailing zeros: 96.5 gives "96.5pt", 1.0 gives
    // "1pt" and 384.0 gives "384pt".
    return QString::number(value, 'g', 8) + QStringLiteral("pt");
}

// One XML file of the package: the declaration, then what `body` writes.
QByteArray xml(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    body(writer);
    // writeEndDocument() also closes any element the body left open.
    writer.writeEndDocument();
    return bytes;
}

QByteArray manifest()
{
    return xml([](QXmlStreamWriter& w) {
        w.writeNamespace(kManifest, QStringLiteral("manifest"));
        w.writeStartElement(kManifest, QStringLiteral("manifest"));
        w.writeAttribute(kManifest, QStringLiteral("version"), kOdfVersion);
        // Each entry is an empty file-entry element with its path and media type; the root "/"
        // entry repeats the package's mime type.
        const auto entry = [&w](const QString& path, const QString& type) {
            w.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
            w.writeAttribute(kManifest, QStringLiteral("full-path"), path);
            w.writeAttribute(kManifest, QStringLiteral("media-type"), type);
        };
        entry(QStringLiteral("/"), kMimeType);
        entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
        entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
        w.writeEndElement();
    });
}

QByteArray content()
{
    return xml([](QXmlStreamWriter& w) {
        w.writeNamespace(kOffice, QStringLiteral("office"));
        w.writeNamespace(kText, QStringLiteral("text"));
        w.writeStartElement(kOffice, QStringLiteral("document-content"));
        w.writeAttribute(kOffice, QStringLiteral("version"), kOdfVersion);
        w.writeStartElement(kOffice, QStringLiteral("body"));
        w.writeStartElement(kOffice, QStringLiteral("text"));
        // The body holds a single empty paragraph and nothing else.
        w.writeEmptyElement(kText, QStringLiteral("p"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

QByteArray styles(double widthPt, double heightPt, double marginPt)
{
    return xml([=](QXmlStreamWriter& w) {
        w.writeNamespace(kOffice, QStringLiteral("office"));
        w.writeNamespace(kStyle, QStringLiteral("style"));
        w.writeNamespace(kFo, QStringLiteral("fo"));
        w.writeStartElement(kOffice, QStringLiteral("document-styles"));
        w.writeAttribute(kOffice, QStringLiteral("version"), kOdfVersion);
        w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
        w.writeStartElement(kStyle, QStringLiteral("page-layout"));
        // This name must match page-layout-name on the master page below; renaming one without the
        // other breaks the link between them.
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("LedScreen"));
        w.writeEmptyElement(kStyle, QStringLiteral("page-layout-properties"));
        w.writeAttribute(kFo, QStringLiteral("page-width"), points(widthPt));
        w.writeAttribute(kFo, QStringLiteral("page-height"), points(heightPt));
        // Only a wider page is landscape: 320 by 160 is landscape, while a square 200 by 200 is
        // portrait.
        w.writeAttribute(kStyle, QStringLiteral("print-orientation"),
                         widthPt > heightPt ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(kFo, QStringLiteral("margin-top"), points(marginPt));
        w.writeAttribute(kFo, QStringLiteral("margin-left"), points(marginPt));
        w.writeAttribute(kFo, QStringLiteral("margin-right"), points(marginPt));
        w.writeAttribute(kFo, QStringLiteral("margin-bottom"), points(marginPt));
        w.writeEndElement(); // page-layout
        w.writeEndElement(); // automatic-styles
        w.writeStartElement(kOffice, QStringLiteral("master-styles"));
        w.writeEmptyElement(kStyle, QStringLiteral("master-page"));
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Standard"));
        // The master page only names the layout; all the page properties live in LedScreen above.
        w.writeAttribute(kStyle, QStringLiteral("page-layout-name"), QStringLiteral("LedScreen"));
        w.writeEndElement(); // master-styles
        w.writeEndElement();
    });
}

} // namespace

QByteArray bytes(double widthPt, double heightPt, double marginPt)
{
    StoredZip zip;
    // The package's type comes first and uncompressed, where readers look for it.
    zip.add(QStringLiteral("mimetype"), kMimeType.toLatin1());
    // The manifest follows, then content and styles; StoredZip writes its entries in the order
    // they are added.
    zip.add(QStringLiteral("META-INF/manifest.xml"), manifest());
    zip.add(QStringLiteral("content.xml"), content());
    zip.add(QStringLiteral("styles.xml"), styles(widthPt, heightPt, marginPt));
    // The whole archive, central directory included, is returned as bytes; nothing is written to
    // disk here.
    return zip.bytes();
}

} // namespace OdtPageDocument
