#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace listtrim {

// One of the program's file dialogs, "Öffnen" or "Speichern unter", as the
// form's dialog objects ask for it (see RunFileDialog).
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

}  // namespace listtrim
