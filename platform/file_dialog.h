#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/file_dialog_request.h"

namespace listtrim {

// The system's own file dialog, for the program's dialogs "Öffnen" and
// "Speichern unter": on Linux Qt's widget dialog with Qt's German texts (see
// file_dialog_linux.h), on Windows Windows' common dialog (see
// file_dialog_windows.h); name filters, and nothing kept from one run to the
// next.

// Where a dialog opens when nothing else names a folder: on Linux the
// working folder; on Windows the user's documents, since a program started
// from the start menu or Explorer works in its own folder.
QString StartFolder();

// Shows the system's dialog for `request`, modal over its owner; the chosen
// file name, with the system's separators, or nothing when the user
// cancels. Afterwards request.folder names the folder the dialog showed last.
// Tests put another in its place, which answers without a modal dialog
// blocking them.
using FileDialogRunner = std::function<std::optional<QString>(FileDialogRequest& request)>;
std::optional<QString> RunFileDialog(FileDialogRequest& request);

}  // namespace listtrim
