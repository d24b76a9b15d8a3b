/*
 * Turns markup text into tokens, one per next() call. Text runs come back with their entities
 * decoded, and comments, declarations and processing instructions are skipped. Each tag goes to
 * readTag(), which fills the name, attributes and flags that the accessors show until the
 * following call. All state is the read position in the reader's own copy of the text, so tokens
 * are read strictly in order. A cut-short tag leaves the position at the cut, and the next call
 * resumes there.
 */
#include "chargen/CgMarkupReader.h"

namespace {

// Characters that make up tag and attribute names; the colon and dot keep names such as "a:b" or
// "x.y" whole.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

} // namespace

CgMarkupReader::CgMarkupReader(const QString& text) : m_source(text) {}

QString CgMarkupReader::decodeEntities(const QString& text)
{
    // Text without '&' has nothing to decode and is returned as it came.
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out.append(c);
            continue;
        }
        // A reference must close with ';' within 10 characters of its '&' ("&amp;" has semi - i =
        // 4); otherwise the '&' stays literal and scanning goes on with the next character.
        const qsizetype semi = text.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 10) {
            out.append(c);
            continue;
        }
        const QStringView entity = QStringView(text).mid(i + 1, semi - i - 1);
        QString replacement;
        if (entity == u"amp")
            replacement = QStringLiteral("&");
        else if (entity == u"lt")
            replacement = QStringLiteral("<");
        else if (entity == u"gt")
            replacement = QStringLiteral(">");
        else if (entity == u"apos")
            replacement = QStringLiteral("'");
        else if (entity == u"quot")
            replacement = QStringLiteral("\"");
        else if (entity.startsWith(u'#')) {
            bool ok = false;
            // "#x41" and "#X41" read as hexadecimal and "#65" as decimal, both giving 'A'; code 0
            // and numbers beyond the Unicode range give no replacement.
            const uint code = entity.startsWith(u"#x") || entity.startsWith(u"#X")
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        // An unknown name or a bad number keeps the '&', and the rest of the reference is then
        // copied character by character.
        if (replacement.isEmpty()) {
            out.append(c);
            continue;
        }
        out.append(replacement);
        // Jumps to the ';'; the loop's ++i then moves past it.
        i = semi;
    }
    return out;
}

bool CgMarkupReader::atTagBreak() const
{
    // The end of the text, a line break or a new '<' stops a tag, so a broken tag never swallows
    // the lines after it.
    if (m_pos >= m_source.size())
        return true;
    const QChar c = m_source.at(m_pos);
    return c == u'\n' || c == u'\r' || c == u'<';
}

void CgMarkupReader::skipBlanksInTag()
{
    while (m_pos < m_source.size()) {
        const QChar c = m_source.at(m_pos);
        if (c != u' ' && c != u'\t')
            break;
        ++m_pos;
    }
}

CgMarkupReader::Token CgMarkupReader::next()
{
    // Each call clears the previous token's fields, so the accessors never show leftovers.
    m_name.clear();
    m_text.clear();
    m_attributes.clear();
    m_selfClosing = false;
    m_complete = true;
    while (m_pos < m_source.size()) {
        if (m_source.at(m_pos) != u'<') {
            // A text run goes up to the next '<' or the end of the text; line breaks stay inside
            // it.
            const qsizetype lt = m_source.indexOf(u'<', m_pos);
            const qsizetype end = lt < 0 ? m_source.size() : lt;
            m_text = decodeEntities(m_source.mid(m_pos, end - m_pos));
            m_pos = end;
            return m_token = Token::Text;
        }
        // Skip declarations, comments and processing instructions.
        if (m_source.mid(m_pos, 4) == u"<!--") {
            const qsizetype close = m_source.indexOf(u"-->", m_pos + 4);
            // A comment without "-->" swallows the rest of the text.
            m_pos = close < 0 ? m_source.size() : close + 3;
            continue;
        }
        // "<?" and "<!" constructs other than comments close at the first '>', with no regard for
        // quotes.
        if (m_pos + 1 < m_source.size() &&
            (m_source.at(m_pos + 1) == u'?' || m_source.at(m_pos + 1) == u'!')) {
            const qsizetype close = m_source.indexOf(u'>', m_pos);
            m_pos = close < 0 ? m_source.size() : close + 1;
            continue;
        }
        // readTag() sets m_token itself, so it is returned unchanged.
        readTag();
        return m_token;
    }
    // Once the text is used up, every further call returns End.
    return m_token = Token::End;
}

void CgMarkupReader::readTag()
{
    // Precondition: m_pos is on the '<' that next() found.
    ++m_pos; // '<'
    bool endTag = false;
    if (m_pos < m_source.size() && m_source.at(m_pos) == u'/') {
        endTag = true;
        ++m_pos;
    }
    // The name may be empty: "< a>" gives a start tag named "" and then a stray 'a'.
    const qsizetype nameStart = m_pos;
    while (m_pos < m_source.size() && isNameChar(m_source.at(m_pos)))
        ++m_pos;
    m_name = m_source.mid(nameStart, m_pos - nameStart);
    m_token = endTag ? Token::EndTag : Token::StartTag;

    for (;;) {
        skipBlanksInTag();
        // A cut leaves m_pos at the break: "<a x='1'\n>" gives start tag a with x = 1 and
        // complete() false, then the text "\n>".
        if (atTagBreak()) {
            m_complete = false;
            return;
        }
        const QChar c = m_source.at(m_pos);
        if (c == u'>') {
            ++m_pos;
            return;
        }
        // Only "/>" marks a self-closing tag; a lone '/' is dropped as a stray character.
        if (c == u'/' && m_pos + 1 < m_source.size() && m_source.at(m_pos + 1) == u'>') {
            m_selfClosing = true;
            m_pos += 2;
            return;
        }
        // An attribute: name = 'value' or "value".
        const qsizetype attrStart = m_pos;
        while (m_pos < m_source.size() && isNameChar(m_source.at(m_pos)))
            ++m_pos;
        // A character that cannot start a name, such as a quote or a lone '/', is skipped so the
        // loop always advances.
        if (m_pos == attrStart) {
            ++m_pos; // a stray character: step over it
            continue;
        }
        const QString attrName = m_source.mid(attrStart, m_pos - attrStart);
        skipBlanksInTag();
        if (atTagBreak()) {
            m_complete = false;
            return;
        }
        // In "<a checked x='1'>" the blank skip has left m_pos on 'x', so the loop reads x next
        // and checked is lost.
        if (m_source.at(m_pos) != u'=')
            continue; // an attribute without a value is dropped
        ++m_pos;
        skipBlanksInTag();
        if (atTagBreak()) {
            m_complete = false;
            return;
        }
        const QChar quote = m_source.at(m_pos);
        // An unquoted value ends at a blank, a tab, '>' or a tag break: "<a x=5>" gives x = 5.
        if (quote != u'\'' && quote != u'"') {
            const qsizetype valueStart = m_pos;
            while (!atTagBreak() && m_source.at(m_pos) != u' ' && m_source.at(m_pos) != u'>' &&
                   m_source.at(m_pos) != u'\t')
                ++m_pos;
            m_attributes.append(
                {attrName, decodeEntities(m_source.mid(valueStart, m_pos - valueStart))});
            continue;
        }
        ++m_pos;
        const qsizetype valueStart = m_pos;
        // A quoted value may hold '<' and '>' but not a line break.
        while (m_pos < m_source.size()) {
            const QChar v = m_source.at(m_pos);
            if (v == quote || v == u'\n' || v == u'\r')
                break;
            ++m_pos;
        }
        if (m_pos >= m_source.size() || m_source.at(m_pos) != quote) {
            m_complete = false; // value cut short: dropped
            return;
        }
        m_attributes.append(
            {attrName, decodeEntities(m_source.mid(valueStart, m_pos - valueStart))});
        // Steps over the closing quote.
        ++m_pos;
    }
}
