#pragma once

// How a mail's parts turn into bytes: HTML escaping, CR LF lines and quoted-printable, each with the
// room it needs counted beforehand. A 2 MB body passes here on every send, so the message is sized
// once (growing megabytes copies them) and the escaped HTML is never made whole before it is
// encoded: both are memory the system must hand over page by page. Pure; any thread.

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace quillstead::MailPartEncoding {

// The escaped text of each byte that HTML escaping changes ("&amp;", "&lt;", "&gt;", "&quot;",
// "&#39;", and "<br>" for a line feed); nullptr for the others.
const char *htmlEntity(char c);
qsizetype htmlEscapedSize(QByteArrayView bytes);
void appendHtmlEscaped(QByteArray &out, QByteArrayView bytes);

// CR LF and lone CRs as LF, then every LF as CR LF; the pieces one after the other. Takes at most
// `bound` bytes: the pieces' size and one for each CR and LF in them.
void appendCrlfLines(QByteArray &out, std::span<const QByteArrayView> pieces, qsizetype bound);

// The longest run of octets without CR or LF, also across the pieces joined.
class LineLengths
{
public:
    void add(QByteArrayView bytes);
    void addUnbroken(qsizetype length);
    void addBreak()
    {
        m_open = 0;
        ++m_breaks;
    }
    qsizetype longest() const { return m_longest; }
    // Every CR and LF counts, the two of a pair too.
    qsizetype breaks() const { return m_breaks; }

private:
    qsizetype m_longest = 0;
    qsizetype m_breaks = 0;
    qsizetype m_open = 0; // the line not yet ended
};

// Quoted-printable (RFC 2045) written through a pointer into room counted beforehand, one piece
// after another; the current line's length carries over between pieces. Lines hold at most 75
// characters before the soft break's "=".
class QuotedPrintableWriter
{
public:
    explicit QuotedPrintableWriter(char *out)
        : m_w(out)
    {
    }

    // The most room write() of these bytes can take.
    static qsizetype bound(QByteArrayView bytes);
    // The most room writeHtmlEscaped() of these bytes can take, and the escaped text's lengths
    // between CRs (the only breaks it keeps) go to `lines`.
    static qsizetype htmlEscapedBound(QByteArrayView bytes, LineLengths &lines);

    // The bytes as the whole rest of the text: CR LF pairs stay line breaks, lone CRs and LFs and a
    // blank before a break or at the end are escaped. A piece after which more follows must end in
    // a byte that stands for itself.
    void write(QByteArrayView bytes);
    // The most room writeCrlfLines() of these pieces can take.
    static qsizetype crlfLinesBound(std::span<const QByteArrayView> pieces);
    // The pieces' text as appendCrlfLines() makes it, as the whole rest of the text, without those
    // lines being made first.
    void writeCrlfLines(std::span<const QByteArrayView> pieces);
    // The bytes HTML-escaped, as appendHtmlEscaped() writes them, with more text after them.
    void writeHtmlEscaped(QByteArrayView bytes);
    char *end() const { return m_w; }

private:
    char *m_w;
    qsizetype m_lineLength = 0;
};

} // namespace quillstead::MailPartEncoding
