#pragma once

#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QString>
#include <QWidget>
#include <optional>

namespace listtrim {

// The local path of the first local file among the URLs of a drag, a
// "file://" URL turned into a path, as FileNameText gives its bytes, with the
// system's separators; nothing when the drag carries none.
std::optional<QString> DroppedFilePath(const QMimeData& mime);

// Takes files dropped on a window: a local file dropped anywhere on
// `window`, on `field` too, puts its path into `field`, replacing the text.
// Nothing else happens, so a step reads the path only when the user runs it.
// Drags without a local file are left to the widgets as before, so text can
// still be dragged into the field.
class FileDrop : public QObject {
  Q_OBJECT

 public:
  // Owned by `window`.
  FileDrop(QWidget* window, QLineEdit* field);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
};

}  // namespace listtrim
