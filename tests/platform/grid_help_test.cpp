// What the grid offers beyond its cells: tooltips for cut-off texts and its
// context menu from the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>
#include <string>

#include "platform/display_text.h"
#include "platform/string_grid.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

class GridHelpTest : public testing::Test {
 protected:
  GridHelpTest() {
    CellGrid& cells = liste.Cells();
    cells.SetRowCount(3);
    cells.SetCell(0, 1, "kurz");
    cells.SetCell(1, 1, std::string(300, 'p') + "/\xfc");  // Windows-1252 ü at the end
    cells.SetCell(2, 1, std::string(3 * kShownBytes, 'q'));
    cells.SetCell(0, 2, std::string(60, 'w'));  // fits once its column is wide
    cells.SetColWidth(0, 1000);
    liste.Refresh();
    liste.resize(800, 200);
    liste.show();
  }

  QPoint CellCenter(int row, int col) const {
    return liste.visualRect(liste.model()->index(row, col)).center();
  }

  TStringGrid liste = reference::WindowGrid<TStringGrid>();
};

TEST_F(GridHelpTest, TooltipShowsTheWholeTextOfACutOffCellOnly) {
  EXPECT_EQ(liste.ToolTipAt(CellCenter(0, 0)), QString());  // fits
  EXPECT_EQ(liste.ToolTipAt(CellCenter(1, 0)), QString());  // fits its wide column
  EXPECT_EQ(liste.ToolTipAt(CellCenter(0, 3)), QString());  // empty
  const QString cut = liste.ToolTipAt(CellCenter(0, 1));
  // Every character, as the cell shows it, in lines a screen can hold.
  EXPECT_EQ(QString(cut).remove(u'\n'), QString(300, u'p') + QStringLiteral("/ü"));
  for (const QString& line : cut.split(u'\n')) EXPECT_LE(line.size(), 120);
  // A huge cell: what the cell shows, no more.
  EXPECT_EQ(QString(liste.ToolTipAt(CellCenter(0, 2))).remove(u'\n'),
            DisplayText(liste.Cells().Cell(2, 1)));
}

TEST_F(GridHelpTest, HoveringACutOffCellShowsItsTooltip) {
  const QPoint at = CellCenter(0, 1);
  QHelpEvent help(QEvent::ToolTip, at, liste.viewport()->mapToGlobal(at));
  QApplication::sendEvent(liste.viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), liste.ToolTipAt(at));
  QToolTip::hideText();
}

TEST_F(GridHelpTest, ShiftF10AndTheMenuKeyOpenTheContextMenu) {
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
    QStringList shown;
    // The menu runs a loop of its own: look at it from there, then close it.
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) shown << action->text();
        menu->close();
      }
    });
    look.start(0);
    liste.setFocus();
    QTest::keyClick(&liste, key, modifiers);
    EXPECT_TRUE(shown.contains(QStringLiteral("Kopieren"))) << key;
  }
}

}  // namespace
}  // namespace listtrim
