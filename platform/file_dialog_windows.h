#pragma once

#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <QString>

#include "platform/file_dialog.h"

namespace listtrim {

// The program's file dialogs on Windows: Windows' own common dialog, the one
// every other program shows, with its quick access, network places and
// search, in the system's language.
//
// Set up as the window asks of it: the request's entries, the first chosen;
// no default extension and no title of its own; nothing asked before an
// existing file is replaced, and nothing created to try the name, so that a
// save that cannot create its file fails as the save itself reports it; a
// read-only file offered like any other (the box the older dialog had to
// open files read-only does not exist in this one); resizable, as this
// dialog always is. It opens in the request's folder, always one given, so
// that where Windows saw the program's dialogs last never decides it, and
// the chosen file is added to no list of recent documents. The program
// itself keeps nothing of it in the registry or in any file.

// The apartment COM needs on this thread while it lives: joined where the
// thread has none yet (Qt's Windows platform makes one), left again after.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool joined_;
};

// The common dialog for `request`, set up, not yet shown; null where the
// system gives none. Needs a ComApartment.
Microsoft::WRL::ComPtr<IFileDialog> MakeCommonDialog(const FileDialogRequest& request);

// The file system name of a shell item (C:\...), empty where it has none.
QString FileSystemName(IShellItem* item);

}  // namespace listtrim
