#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Reads the members of a .dotj document that a project uses straight from its text, without
// a tree of the whole document: beyond the text it keeps only the lamps of the ports it is
// asked for, so memory stays within a small multiple of the file whatever the file holds.
// The text must be JSON (RFC 8259) in UTF-8 and nothing else; a leading byte-order mark is
// taken, and of two equal keys the last one counts. Any thread.
class ProjectJsonReader
{
public:
    // Every number below is read as the file's integers are read: a number that is whole and
    // within the range of an int; any other value, or none, is 0.
    struct Dot
    {
        int x = 0;
        int y = 0;
        int status = 0;
    };
    struct Port
    {
        int dotCount = 0;
        std::vector<Dot> dots; // as the file has them, not scaled
    };
    struct Document
    {
        bool versionIsText = false;
        std::string version;
        int canvasStartX = 0;
        int canvasStartY = 0;
        int canvasHDots = 0;
        int canvasVDots = 0;
        int controlType = 0;
        int lampRad = 0;
        int portCount = 0;
        std::vector<Port> ports; // the first elements of "ports", at most maxPorts of them
    };

    // Nesting deeper than this is refused.
    static constexpr int kMaxDepth = 1000;

    // Reads `bytes` into `out`, keeping the first `maxPorts` ports. False, and why in `error`,
    // when the text is not JSON, its root is not an object, or those ports hold more than
    // `maxDots` lamp entries in all.
    static bool read(const QByteArray& bytes, int maxPorts, long long maxDots, Document& out, QString& error);

private:
    ProjectJsonReader(const QByteArray& bytes, int maxPorts, long long maxDots);

    bool document(Document& out);
    bool rootMember(const std::string& key, int depth, Document& out);
    bool ports(int depth, std::vector<Port>& out);
    bool port(int depth, Port& out);
    bool dots(int depth, std::vector<Dot>& out);
    bool dot(int depth, Dot& out);

    // Any value, checked and passed over.
    bool skipValue(int depth);
    // Any value; `out` is its whole number, or 0.
    bool wholeNumber(int depth, int& out);
    bool number(int& out);
    // A string from its opening quote; decoded into `out` unless that is null.
    bool string(std::string* out);
    bool escape(std::string* out);
    bool literal(const char* word);
    template <typename Member> bool object(int depth, Member member);
    template <typename Element> bool array(int depth, Element element);

    void skipSpace();
    bool at(char c) const { return m_p < m_end && *m_p == c; }
    bool fail(const QString& what);
    bool deeper(int depth);
    void dropDots(long long count) { m_dotsKept -= count; }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    int m_maxPorts;
    long long m_maxDots;
    long long m_dotsKept = 0;
    QString m_error;
};
