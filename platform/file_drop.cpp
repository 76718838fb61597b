#include "platform/file_drop.h"

#include <QByteArray>
#include <QDir>
#include <QDropEvent>
#include <QUrl>

#include "platform/file_name.h"

namespace listtrim {

namespace {

// toLocalFile() reads the path's %XX escapes as UTF-8 and puts U+FFFD for
// bytes that are none, so a name that is no UTF-8 would name another file.
// Its path is taken from the escapes themselves, byte for byte; what comes
// before the path (a host, as "//host") is Qt's.
QString LocalFile(const QUrl& url) {
  QString local = url.toLocalFile();
  const QString decodedPath = url.path(QUrl::FullyDecoded);
  if (!local.endsWith(decodedPath)) return local;
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return local.chopped(decodedPath.size()) + FileNameText(bytes.toStdString());
}

}  // namespace

std::optional<QString> DroppedFilePath(const QMimeData& mime) {
  if (!mime.hasUrls()) return std::nullopt;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    // Shown as the system writes names: C:\Daten\x.csv on Windows.
    if (QString path = LocalFile(url); !path.isEmpty()) return QDir::toNativeSeparators(path);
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
