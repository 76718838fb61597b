#pragma once

#include <QLabel>

namespace listtrim {

// A picture of a widget as it is now, laid over it until deleted: whatever
// repaints in the meantime, the user sees the widget as it was, never a
// half-done change nor an unpainted area. The widget under the picture is
// not drawn at all. Should the widget grow, the picture still covers all of
// it and shows the widget's empty background beyond what it holds.
class HeldPicture : public QLabel {
 public:
  // Grabs `covered`, which must be laid out as it is to be shown, and
  // covers it; the picture is a child of `covered` and named "Bild".
  explicit HeldPicture(QWidget* covered);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace listtrim
