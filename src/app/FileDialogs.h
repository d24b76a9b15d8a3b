#pragma once

#include <QString>

class QFileDialog;

// The editor's file dialogs: Qt's own (the same on every desktop), starting in a folder that
// exists, their texts given room, their completion list closed with them. UI thread only; no state.
namespace FileDialogs {

// The folder a dialog starts in: sWanted when it is an existing folder, else the user's home
// (a folder that has gone, or one this machine does not have, is logged).
QString existingStartFolder(const QString& sWanted);

// Widens the columns of the dialog's details view and its side bar, where they are narrower,
// until each visible column title and each place has the room its text needs in the views'
// fonts and the style. Wider ones stay as they are.
void giveTextsRoom(QFileDialog& dialog);

// Makes the dialog Qt's own and, when sStartFolder is not empty, starts it in
// existingStartFolder(sStartFolder). The completion list of its file name closes whenever the
// dialog does, so that it does not stay over the window and take the next click, and each time
// it shows its column titles and places get their room (giveTextsRoom), whatever widths Qt
// remembers from earlier dialogs. Each time it shows, the file name it fills in is selected with
// the focus in its box, so that a name typed replaces it. The dialog keeps the connection and
// the watchers it installs; call once per dialog.
void prepare(QFileDialog& dialog, const QString& sStartFolder);

} // namespace FileDialogs
