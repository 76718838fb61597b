#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace listtrim {

// What the program's file dialogs, "Öffnen" and "Speichern unter", have in
// common: the system's own dialog (Qt's widget dialog with Qt's German texts
// on Linux, see file_dialog_qt.h; Windows' common dialog on Windows, see
// file_dialog_windows.h), name filters, and nothing kept from one run to the
// next.

// One of the program's file dialogs, as asked for.
struct FileDialogRequest {
  enum class Kind : std::uint8_t { kOpen, kSave };

  Kind kind = Kind::kOpen;
  // The window the dialog is modal over.
  QWidget* owner = nullptr;
  // Its entries, "description|patterns|description|patterns...".
  QString filter;
  // The folder it opens in; once it is gone, the one it showed last.
  QString folder;
  // The name it offers in that folder; empty for none.
  QString fileName;
};

// The entries of a filter text of the form
// "description|patterns|description|patterns...", one for each pair.
struct FilterEntry {
  QString description;
  QString patterns;
  bool operator==(const FilterEntry&) const = default;
};
std::vector<FilterEntry> FilterEntries(const QString& filter);

// Whether `name` names a folder, or a file that is no folder, as the system
// finds it: asked through the core's calls, which take a name that is no
// UTF-8 as its bytes and give Windows every name in UTF-16.
bool IsFolder(const QString& name);
bool IsFile(const QString& name);

// The folder of the file `name` names, made absolute; empty for an empty
// name or a bare one, which names no folder of its own.
QString FolderOf(const QString& name);
// The name within its folder.
QString BaseNameOf(const QString& name);

// Where a dialog opens when nothing else names a folder: the working folder;
// on Windows the user's documents, since a program started from the start
// menu or Explorer works in its own folder.
QString StartFolder();

// Shows the system's dialog for `request`, modal over its owner; the chosen
// file name, with the system's separators, or nothing when the user
// cancels. Afterwards request.folder names the folder the dialog showed last.
// Tests put another in its place, which answers without a modal dialog
// blocking them.
using FileDialogRunner = std::function<std::optional<QString>(FileDialogRequest& request)>;
std::optional<QString> RunFileDialog(FileDialogRequest& request);

}  // namespace listtrim
