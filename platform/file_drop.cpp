#include "platform/file_drop.h"

#include <QDropEvent>
#include <QUrl>

namespace listtrim {

std::optional<QString> DroppedFilePath(const QMimeData& mime) {
  if (!mime.hasUrls()) return std::nullopt;
  for (const QUrl& url : mime.urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  }
  return std::nullopt;
}

FileDrop::FileDrop(QWidget* window, QLineEdit* field) : QObject(window), field_(field) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
  field->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QObject::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);  // the base of both drag events
  const std::optional<QString> path = DroppedFilePath(*drop->mimeData());
  if (!path) return QObject::eventFilter(watched, event);
  if (type == QEvent::Drop) field_->setText(*path);
  drop->acceptProposedAction();
  return true;
}

}  // namespace listtrim
