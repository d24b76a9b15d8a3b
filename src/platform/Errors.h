#pragma once

#include <QString>
#include <stdexcept>

// The exceptions the system raises. Every one carries its message (English, for the log) as a
// QString and as UTF-8 through what(). One that can reach an operator's warning carries the
// same in Brazilian Portuguese too, its operator text; empty when the thrower gave none.
// Thrown by value, caught by const reference.
class EMarovaneError : public std::runtime_error
{
public:
    explicit EMarovaneError(const QString& sMessage, const QString& sOperatorText = QString())
        : std::runtime_error(sMessage.toStdString()), m_sMessage(sMessage),
          m_sOperatorText(sOperatorText)
    {
    }
    const QString& message() const { return m_sMessage; }
    const QString& operatorText() const { return m_sOperatorText; }

private:
    QString m_sMessage;
    QString m_sOperatorText;
};

// A text that does not convert to the kind asked for ("abc" read as an integer).
class EConvertError : public EMarovaneError
{
public:
    using EMarovaneError::EMarovaneError;

    // The errors of a text that is no integer, or no number at all.
    static EConvertError notAnInteger(const QString& sText)
    {
        return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(sText),
                             QStringLiteral("'%1' não é um número inteiro válido").arg(sText));
    }
    static EConvertError notAFloat(const QString& sText)
    {
        return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(sText),
                             QStringLiteral("'%1' não é um número válido").arg(sText));
    }
};

// An ordinal outside its type's range (an enumeration beyond its last value, a Boolean of 2).
class ERangeError : public EMarovaneError
{
public:
    explicit ERangeError(
        const QString& sMessage = QStringLiteral("Range check error"),
        const QString& sOperatorText = QStringLiteral("valor fora do intervalo permitido"))
        : EMarovaneError(sMessage, sOperatorText)
    {
    }
};

// An index outside a list.
class EArgumentOutOfRangeException : public EMarovaneError
{
public:
    explicit EArgumentOutOfRangeException(
        const QString& sMessage = QStringLiteral("Argument out of range"))
        : EMarovaneError(sMessage)
    {
    }
};

// A text that does not parse as an XML document.
class EXmlParseError : public EMarovaneError
{
public:
    using EMarovaneError::EMarovaneError;
};

// A property looked up by name that the class does not have.
class EPropertyError : public EMarovaneError
{
public:
    using EMarovaneError::EMarovaneError;
};
