#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A small XML document built node by node and written in one piece: the declaration, a
// comment, a line break and one root element, below which every element is preceded by a
// line break inside its parent and nothing else adds white space. Used for the play-list
// file. Owned by one thread; plain value.
class CXmlDocument
{
public:
    // An element of this document, as AppendElement gave it; kNoElement for none.
    using Element = int;
    static constexpr Element kNoElement = -1;

    // The document is always available (no outside library is loaded).
    bool IsCreated() const { return true; }

    // Starts the document again with its declaration, comment, line break and the root
    // element "area1" (empty), which root() then gives.
    void InitDocument();
    Element root() const { return m_root; }

    // Appends a line break and then a new element `name` holding `text` (a null or empty text
    // leaves it empty) to `parent`; gives the new element, or kNoElement for a bad parent.
    Element AppendElement(const QString& name, const QString& text, Element parent);

    // The document's bytes (UTF-8); empty before InitDocument.
    QByteArray toBytes() const;
    // Writes the bytes to `path` through a temporary file; false with the reason in `error`.
    // Nothing is written before InitDocument.
    bool Save(const QString& path, QString* error = nullptr) const;

private:
    struct Node
    {
        QString name;
        QString text;
        std::vector<Element> children;
    };

    std::vector<Node> m_nodes;
    Element m_root = kNoElement;
};
