#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A forgiving reader of the generator document's markup: tags with single- or double-quoted
// attributes, text between tags, entities decoded. It never fails: a tag that a line break, a
// "<" or the end of the text cuts short is reported with complete = false and the attributes
// read whole up to the cut, and reading resumes at the cut. No state is shared; one reader per
// text, one thread at a time.
class CgMarkupReader
{
public:
    enum class Token
    {
        StartTag,
        EndTag,
        Text,
        End
    };

    explicit CgMarkupReader(const QString& text);

    // Moves to the next token and returns its kind. Declarations, comments and processing
    // instructions are skipped.
    Token next();

    // Of the current token.
    const QString& name() const { return m_name; }
    const QList<QPair<QString, QString>>& attributes() const { return m_attributes; }
    bool selfClosing() const { return m_selfClosing; }
    bool complete() const { return m_complete; }
    const QString& text() const { return m_text; }

    // "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" and numeric references; anything else stays.
    static QString decodeEntities(const QString& text);

private:
    void readTag();
    void skipBlanksInTag();
    bool atTagBreak() const;

    QString m_source;
    qsizetype m_pos = 0;
    QString m_name;
    QString m_text;
    QList<QPair<QString, QString>> m_attributes;
    bool m_selfClosing = false;
    bool m_complete = true;
    Token m_token = Token::End;
};
