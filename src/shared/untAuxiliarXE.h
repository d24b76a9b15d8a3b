#pragma once

#include <QString>

// Per-user folders and time conversions shared by the whole program. Thread-safe; no state.

// Shell folder identifiers understood by GetSpecialFolderPath.
constexpr int CSIDL_PERSONAL = 5; // the user's documents folder
constexpr int CSIDL_APPDATA = 26; // the user's application-data folder

// The path of a per-user folder, without a trailing "/"; empty for an unknown identifier.
QString GetSpecialFolderPath(int iFolder);

// The application-data folder + sSubFolder (the program's name when empty) + "/". The folder
// and every missing parent are created; a failure to create is not reported.
QString GetUserDataFolder(const QString& sSubFolder);

// Seconds (sign dropped) to days, rounded to a billionth of a day; NaN and overflow give 0.
double SecondsToDays(double dSeconds);

// Seconds since midnight of a date-time's time of day (whole days dropped).
double TimeToSeconds(double dTime);
