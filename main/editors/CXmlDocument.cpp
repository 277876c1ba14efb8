/*
 * Keeps an XML document as a flat table of nodes, each element being its index in that table.
 * InitDocument puts the root at index 0, and AppendElement adds nodes at the end and links each
 * into its parent's child list in call order. toBytes walks the tree depth first from the root,
 * and Save hands those bytes to the atomic file writer.
 */
#include "CXmlDocument.h"

#include "AtomicFile.h"

#include <QXmlStreamWriter>

#include <functional>

namespace {

const QString kLineBreak = QStringLiteral("\n");

} // namespace

void CXmlDocument::InitDocument()
{
    m_nodes.clear();
    m_nodes.push_back({QStringLiteral("area1"), QString(), {}});
    m_root = 0;
}

CXmlDocument::Element CXmlDocument::AppendElement(const QString& name, const QString& text, Element parent)
{
    // Any index outside the table adds nothing, and that includes kNoElement.
    if (parent < 0 || parent >= Element(m_nodes.size()))
        return kNoElement;
    const Element added = Element(m_nodes.size());
    m_nodes.push_back({name, text, {}});
    m_nodes[std::size_t(parent)].children.push_back(added);
    return added;
}

QByteArray CXmlDocument::toBytes() const
{
    QByteArray bytes;
    if (m_root == kNoElement)
        return bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(false);
    // The declaration is written as the file has always had it (single quotes, lower case).
    writer.writeProcessingInstruction(QStringLiteral("xml"),
                                      QStringLiteral("version='1.0' encoding='utf-8'"));
    writer.writeComment(QStringLiteral("sample xml file created using XML DOM object."));
    writer.writeCharacters(kLineBreak);
    // The lambda is held in a std::function so that it can call itself. A line break is written
    // before each child and none before the closing tag, so a root with one child "a" holding "x"
    // gives <area1>\n<a>x</a></area1>.
    const std::function<void(Element)> write = [&](Element element) {
        const Node& node = m_nodes[std::size_t(element)];
        writer.writeStartElement(node.name);
        if (!node.text.isEmpty())
            writer.writeCharacters(node.text);
        for (const Element child : node.children) {
            writer.writeCharacters(kLineBreak);
            write(child);
        }
        writer.writeEndElement();
    };
    write(m_root);
    return bytes;
}

bool CXmlDocument::Save(const QString& path, QString* error) const
{
    // Before InitDocument this returns false and leaves `error` untouched.
    if (m_root == kNoElement)
        return false;
    return writeFileAtomically(path, toBytes(), error);
}
