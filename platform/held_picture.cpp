#include "platform/held_picture.h"

#include <QEvent>

namespace listtrim {

HeldPicture::HeldPicture(QWidget* covered) : QLabel(covered) {
  setObjectName(QStringLiteral("Bild"));
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Grown beyond the picture, the widget shows its empty background there.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // The widget under it is then never drawn at all.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setPixmap(covered->grab());
  setGeometry(covered->rect());
  covered->installEventFilter(this);
  show();
  raise();
}

bool HeldPicture::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return false;
}

}  // namespace listtrim
