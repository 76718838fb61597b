#include "app/open_at_start.h"

#include <QTimer>

namespace listtrim {

void LoadAtStart(TForm1& form, const QString& fileName) {
  form.datei->setText(fileName);
  // Qt owns the timer's call until it has run.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  QTimer::singleShot(0, &form, [&form] { form.SpeedButton1->click(); });
}

}  // namespace listtrim
