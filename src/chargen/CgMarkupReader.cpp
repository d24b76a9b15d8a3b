#include "chargen/CgMarkupReader.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

} // namespace

CgMarkupReader::CgMarkupReader(const QString& text) : m_source(text) {}

QString CgMarkupReader::decodeEntities(const QString& text)
{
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
            const uint code = entity.startsWith(u"#x") || entity.startsWith(u"#X")
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        if (replacement.isEmpty()) {
            out.append(c);
            continue;
        }
        out.append(replacement);
        i = semi;
    }
    return out;
}

bool CgMarkupReader::atTagBreak() const
{
    if (m_iPos >= m_source.size())
        return true;
    const QChar c = m_source.at(m_iPos);
    return c == u'\n' || c == u'\r' || c == u'<';
}

void CgMarkupReader::skipBlanksInTag()
{
    while (m_iPos < m_source.size()) {
        const QChar c = m_source.at(m_iPos);
        if (c != u' ' && c != u'\t')
            break;
        ++m_iPos;
    }
}

CgMarkupReader::Token CgMarkupReader::next()
{
    m_sName.clear();
    m_sText.clear();
    m_attributes.clear();
    m_bSelfClosing = false;
    m_bComplete = true;
    while (m_iPos < m_source.size()) {
        if (m_source.at(m_iPos) != u'<') {
            const qsizetype lt = m_source.indexOf(u'<', m_iPos);
            const qsizetype end = lt < 0 ? m_source.size() : lt;
            m_sText = decodeEntities(m_source.mid(m_iPos, end - m_iPos));
            m_iPos = end;
            return m_token = Token::Text;
        }
        // Skip declarations, comments and processing instructions.
        if (m_source.mid(m_iPos, 4) == u"<!--") {
            const qsizetype close = m_source.indexOf(u"-->", m_iPos + 4);
            m_iPos = close < 0 ? m_source.size() : close + 3;
            continue;
        }
        if (m_iPos + 1 < m_source.size() &&
            (m_source.at(m_iPos + 1) == u'?' || m_source.at(m_iPos + 1) == u'!')) {
            const qsizetype close = m_source.indexOf(u'>', m_iPos);
            m_iPos = close < 0 ? m_source.size() : close + 1;
            continue;
        }
        readTag();
        return m_token;
    }
    return m_token = Token::End;
}

void CgMarkupReader::readTag()
{
    ++m_iPos; // '<'
    bool bEnd = false;
    if (m_iPos < m_source.size() && m_source.at(m_iPos) == u'/') {
        bEnd = true;
        ++m_iPos;
    }
    const qsizetype nameStart = m_iPos;
    while (m_iPos < m_source.size() && isNameChar(m_source.at(m_iPos)))
        ++m_iPos;
    m_sName = m_source.mid(nameStart, m_iPos - nameStart);
    m_token = bEnd ? Token::EndTag : Token::StartTag;

    for (;;) {
        skipBlanksInTag();
        if (atTagBreak()) {
            m_bComplete = false;
            return;
        }
        const QChar c = m_source.at(m_iPos);
        if (c == u'>') {
            ++m_iPos;
            return;
        }
        if (c == u'/' && m_iPos + 1 < m_source.size() && m_source.at(m_iPos + 1) == u'>') {
            m_bSelfClosing = true;
            m_iPos += 2;
            return;
        }
        // An attribute: name = 'value' or "value".
        const qsizetype attrStart = m_iPos;
        while (m_iPos < m_source.size() && isNameChar(m_source.at(m_iPos)))
            ++m_iPos;
        if (m_iPos == attrStart) {
            ++m_iPos; // a stray character: step over it
            continue;
        }
        const QString attrName = m_source.mid(attrStart, m_iPos - attrStart);
        skipBlanksInTag();
        if (atTagBreak()) {
            m_bComplete = false;
            return;
        }
        if (m_source.at(m_iPos) != u'=')
            continue; // an attribute without a value is dropped
        ++m_iPos;
        skipBlanksInTag();
        if (atTagBreak()) {
            m_bComplete = false;
            return;
        }
        const QChar quote = m_source.at(m_iPos);
        if (quote != u'\'' && quote != u'"') {
            const qsizetype valueStart = m_iPos;
            while (!atTagBreak() && m_source.at(m_iPos) != u' ' && m_source.at(m_iPos) != u'>' &&
                   m_source.at(m_iPos) != u'\t')
                ++m_iPos;
            m_attributes.append(
                {attrName, decodeEntities(m_source.mid(valueStart, m_iPos - valueStart))});
            continue;
        }
        ++m_iPos;
        const qsizetype valueStart = m_iPos;
        while (m_iPos < m_source.size()) {
            const QChar v = m_source.at(m_iPos);
            if (v == quote || v == u'\n' || v == u'\r')
                break;
            ++m_iPos;
        }
        if (m_iPos >= m_source.size() || m_source.at(m_iPos) != quote) {
            m_bComplete = false; // value cut short: dropped
            return;
        }
        m_attributes.append(
            {attrName, decodeEntities(m_source.mid(valueStart, m_iPos - valueStart))});
        ++m_iPos;
    }
}
