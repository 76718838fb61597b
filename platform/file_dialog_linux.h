#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/file_dialog.h"

namespace listtrim {

// The program's file dialogs on Linux: Qt's own widget dialog, so that its
// texts come from Qt's German translations, with German dates and sizes
// (GermanFileDetails) and no state kept (KeepNoDialogState).

// Qt's name filters for a filter text (see FilterEntries): each entry
// becomes "description (patterns)".
QStringList NameFilters(const QString& filter);

// Qt's dialog for `request`, not yet shown: an open or a save dialog (which
// asks nothing before an existing file is replaced) with its filters, in
// its folder, offering its name; it reads and writes no state of its own.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request);

}  // namespace listtrim
