#pragma once

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

namespace listtrim {

// One line of text in a panel's free space: from `left` to the panel's right
// edge, at `top`, `height` high, following the panel's width. It shows a
// name and the rest of the text after it; where the whole does not fit, the
// name gives way, shortened in its middle, so that what follows it stays in
// view; where not even that fits, the whole is cut short at its end. The whole text is its tooltip
// and, for a screen reader, its description.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  StatusLine(QWidget* panel, int left, int top, int height);

  void Show(const QString& name, const QString& rest);
  // Moves the line's left edge; its right one stays at the panel's.
  void SetLeft(int left);
  // The whole text, as Show() was given it.
  QString Text() const { return name_ + rest_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  void Place();

  QWidget* panel_;
  int left_;
  QString name_;
  QString rest_;
};

}  // namespace listtrim
