#pragma once

#include "app/AppLog.h"

#include <QString>
#include <utility>

// The one way the editor runs a command whose errors must not reach the user: the command runs,
// and whatever escapes it is logged on "marovane.app" with what was being done. Whether the error
// then stops there or goes on to the caller is the command's own rule, so each command says it by
// the function it is run with. Any thread; the command itself decides its threading.
namespace EditorCommand {

// Runs the command; an exception that escapes is logged and swallowed. True when the command
// ended normally.
template <typename Command> bool swallow(const char* pWhat, Command&& command) noexcept
{
    try {
        std::forward<Command>(command)();
        return true;
    } catch (...) {
        qCWarning(lcApp).noquote() << swallowedText(QString::fromLatin1(pWhat));
    }
    return false;
}

// As swallow(), and onFailure gets the error's message (for the warning the user sees). The
// message of an exception that is no std::exception is empty.
template <typename Command, typename OnFailure>
bool swallow(const char* pWhat, Command&& command, OnFailure&& onFailure)
{
    QString sMessage;
    try {
        std::forward<Command>(command)();
        return true;
    } catch (...) {
        qCWarning(lcApp).noquote() << swallowedText(QString::fromLatin1(pWhat));
        sMessage = currentExceptionMessage();
    }
    std::forward<OnFailure>(onFailure)(sMessage);
    return false;
}

// Runs the command; an exception that escapes is logged and thrown on unchanged.
template <typename Command> void passOn(const char* pWhat, Command&& command)
{
    try {
        std::forward<Command>(command)();
    } catch (...) {
        qCWarning(lcApp).noquote() << swallowedText(QString::fromLatin1(pWhat));
        throw;
    }
}

} // namespace EditorCommand
