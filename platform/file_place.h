#pragma once

#include <QString>

namespace listtrim {

// Where the file dialogs look before they open: what a name in the path
// field or a dialog's last answer points to.

// Whether `name` names a folder, or a file that is no folder, as the system
// finds it: asked through the core's calls, which take a name that is no
// UTF-8 as its bytes and give Windows every name in UTF-16.
bool IsFolder(const QString& name);
bool IsFile(const QString& name);

// The folder of the file `name` names, made absolute; empty for an empty
// name or a bare one (one the system's syntax gives no folder of its own,
// see os::BaseOf).
QString FolderOf(const QString& name);
// The name within its folder.
QString BaseNameOf(const QString& name);

}  // namespace listtrim
