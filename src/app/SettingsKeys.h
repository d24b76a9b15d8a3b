#pragma once

#include <QString>

// The names under which the editor's settings are stored ("marovane.sav"). A name is registered
// once at start-up and then written at once by the commands that change that setting, so every
// name used in more than one place is one of these.
namespace SettingsKeys {

inline const QString kTimeInspectorMSec = QStringLiteral("TimeInspectorMSec");
inline const QString kWindowPosX = QStringLiteral("WindowPosX");
inline const QString kWindowPosY = QStringLiteral("WindowPosY");
inline const QString kFormatIndex = QStringLiteral("FormatIndex");
inline const QString kSavePath = QStringLiteral("SavePath");
// ---- Safe-area frame ----
inline const QString kColorSafeArea = QStringLiteral("ColorSafeArea");
inline const QString kUseSafeArea = QStringLiteral("UseSafeArea");

} // namespace SettingsKeys
