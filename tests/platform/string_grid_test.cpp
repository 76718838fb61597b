#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QtTest/QTest>
#include <stdexcept>
#include <string>

#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

// Fills rows 0 to rowCount - 1 with texts naming their cell, as "r1c7".
void Fill(CellGrid& grid, int rowCount) {
  // The row count comes first; texts of an earlier, longer filling are not cleared and lie beyond
  // the count.
  grid.SetRowCount(rowCount);
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) {
      // SetCell takes the column before the row, while Qt's model takes the row first. The text
      // names the row first, so a swap of the two shows up in the checks.
      grid.SetCell(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
  }
}

// `row` counts body rows as the model does, so with a fixed row body row 0 holds the texts of grid
// row 1.
QString Shown(const QAbstractItemModel& model, int row, int col) {
  return model.data(model.index(row, col)).toString();
}

QString Header(const QAbstractItemModel& model, int col) {
  return model.headerData(col, Qt::Horizontal).toString();
}

class StringGridTest : public testing::Test {
 protected:
  TStringGrid liste = reference::WindowGrid<TStringGrid>();
  CellGrid& cells = liste.Cells();
  const QAbstractItemModel& model = *liste.model();
};

TEST_F(StringGridTest, StartsWithFourEmptyRowsUnderAnEmptyHeader) {
  liste.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&liste));

  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), reference::kWindowGrid.columns);
  EXPECT_TRUE(liste.horizontalHeader()->isVisible());
  EXPECT_FALSE(liste.verticalHeader()->isVisible());
  EXPECT_EQ(Header(model, 0), QString());
  EXPECT_EQ(Shown(model, 3, 7), QString());
  EXPECT_EQ(liste.horizontalHeader()->height(), reference::kWindowGrid.rowHeight);
  EXPECT_EQ(liste.rowHeight(0), reference::kWindowGrid.rowHeight);
  for (int c = 0; c < reference::kWindowGrid.columns; ++c) {
    EXPECT_EQ(liste.columnWidth(c), reference::kWindowGrid.colWidth) << c;
  }
}

TEST_F(StringGridTest, FixedRowIsTheHeaderAndWithoutOneTheBodyHoldsEveryRow) {
  Fill(cells, 3);
  liste.Refresh();
  EXPECT_TRUE(liste.horizontalHeader()->isVisibleTo(&liste));
  // Three grid rows less the fixed one leave two in the body.
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(Header(model, 7), QStringLiteral("r0c7"));
  EXPECT_EQ(Shown(model, 0, 0), QStringLiteral("r1c0"));
  EXPECT_EQ(Shown(model, 1, 7), QStringLiteral("r2c7"));

  cells.SetFixedRows(0);
  liste.Refresh();
  // isVisibleTo answers even though the grid was never shown; isVisible would be false in both
  // halves of this test.
  EXPECT_FALSE(liste.horizontalHeader()->isVisibleTo(&liste));
  EXPECT_EQ(Header(model, 7), QString());
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(Shown(model, 0, 0), QStringLiteral("r0c0"));
  EXPECT_EQ(Shown(model, 2, 7), QStringLiteral("r2c7"));
}

TEST_F(StringGridTest, ShowsOnlyTheShownColumnsAndNoStoredRowsBeyondTheCount) {
  Fill(cells, 6);
  // Column 41 lies beyond the eight shown columns: it can be stored, but adds no column to the
  // model.
  cells.SetCell(41, 1, "hidden");
  cells.SetRowCount(3);
  liste.Refresh();

  EXPECT_EQ(model.columnCount(), 8);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(cells.Cell(0, 5), "r5c0");  // kept, just not shown
}

TEST_F(StringGridTest, ChangesShowOnlyAfterRefresh) {
  cells.SetRowCount(1000);
  cells.SetCell(0, 1, "neu");
  // Still the four rows of the start; the new count of 1000 becomes 999 body rows with the refresh
  // below.
  EXPECT_EQ(model.rowCount(), 4);

  liste.Refresh();
  EXPECT_EQ(model.rowCount(), 999);
  EXPECT_EQ(Shown(model, 0, 0), QStringLiteral("neu"));
}

TEST_F(StringGridTest, ColumnWidthsAndRowHeightSurviveARefresh) {
  cells.SetColWidth(6, 50);
  cells.SetColWidth(7, 400);
  Fill(cells, 10);  // a new row count: the view is reset
  liste.Refresh();

  for (int c = 0; c < 6; ++c) EXPECT_EQ(liste.columnWidth(c), reference::kWindowGrid.colWidth) << c;
  EXPECT_EQ(liste.columnWidth(6), 50);
  EXPECT_EQ(liste.columnWidth(7), 400);
  EXPECT_EQ(liste.rowHeight(8), reference::kWindowGrid.rowHeight);
}

TEST_F(StringGridTest, CellsCanBeSelectedButNotEdited) {
  Fill(cells, 3);
  liste.Refresh();
  const QModelIndex cell = model.index(1, 2);
  EXPECT_TRUE(model.flags(cell) & Qt::ItemIsSelectable);
  EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);
  EXPECT_EQ(liste.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(liste.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  // Fixed sections cannot be dragged to another size, which keeps the user from changing widths or
  // heights.
  EXPECT_EQ(liste.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_FALSE(liste.horizontalHeader()->sectionsMovable());
}

TEST_F(StringGridTest, ShowsCellBytesAsCharacters) {
  // The literal is split because a hex escape takes in every hex digit that follows: the "e" would
  // otherwise become part of it. The single byte 0xDF is ß in Windows-1252 and, standing before a
  // plain "e", is not valid UTF-8.
  cells.SetCell(0, 0,
                "Stra\xdf"
                "e");
  // The bytes C3 BC are ü in UTF-8, so this cell shows that both encodings are recognised, cell by
  // cell.
  cells.SetCell(0, 1, "M\xc3\xbcller");
  liste.Refresh();
  EXPECT_EQ(Header(model, 0), QStringLiteral("Straße"));
  EXPECT_EQ(Shown(model, 0, 0), QStringLiteral("Müller"));
}

TEST_F(StringGridTest, RefreshGuardRefreshesWhenAStepFails) {
  try {
    // Its destructor runs while the exception leaves the block, so the refresh takes place before
    // the handler is entered.
    const TStringGrid::RefreshGuard refresh(liste);
    cells.SetRowCount(7);
    cells.SetCell(0, 6, "bis hier");
    throw std::runtime_error("Lesefehler");
  } catch (const std::runtime_error&) {
  }
  // Seven rows less the header: what was loaded before the failure is shown, not the old four
  // rows.
  ASSERT_EQ(model.rowCount(), 6);
  EXPECT_EQ(Shown(model, 5, 0), QStringLiteral("bis hier"));
}

// What the window shows of the grid, from the window system's buffer.
QImage OnScreen(QWidget& widget) {
  // repaint draws at once, and the pending events are handled before the grab so that the image
  // reflects the current state.
  widget.repaint();
  QCoreApplication::processEvents();
  return widget.screen()->grabWindow(widget.winId()).toImage();
}

TEST_F(StringGridTest, RefreshGuardKeepsThePictureUntilTheStepEnds) {
  Fill(cells, 4);
  liste.Refresh();
  liste.resize(500, 200);
  liste.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&liste));
  // Taken after the window is exposed; before that there might be nothing on screen to compare
  // with.
  const QImage before = OnScreen(liste);
  {
    const TStringGrid::RefreshGuard refresh(liste);
    cells.SetRowCount(3);
    cells.SetCell(0, 1, "halb geladen");
    // The model reads texts as they are; a repaint now would draw the new
    // text under the old row count. Repaints go on all the same: a window
    // that stops painting shows garbage where something covered it.
    EXPECT_TRUE(liste.updatesEnabled());
    EXPECT_TRUE(liste.Held());
    EXPECT_EQ(OnScreen(liste), before);
    // The model still has the old shape, four rows less the header, though the cells already count
    // three. It drops to two when the guard ends.
    EXPECT_EQ(model.rowCount(), 3);
    // Grown meanwhile, the grid is still covered all over.
    liste.resize(640, 260);
    // The picture that covers the grid is a child widget found by its object name, so this test
    // depends on that name staying the same.
    const auto* picture = liste.findChild<QWidget*>(QStringLiteral("Bild"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry(), liste.rect());
  }
  EXPECT_FALSE(liste.Held());
  // The counterpart to the comparison inside the block: the cover is gone and the new text is
  // drawn.
  EXPECT_NE(OnScreen(liste), before);
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(Shown(model, 0, 0), QStringLiteral("halb geladen"));
}

TEST_F(StringGridTest, ModelKeepsQtsRulesThroughEveryKindOfRefresh) {
  // Created before the first change, as the tester follows the model's signals and checks the
  // rules at each change. Every refresh below changes the shape in a different way, and the order
  // matters because each starts from the state the last one left.
  QAbstractItemModelTester tester(liste.model(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  Fill(cells, 20);
  liste.Refresh();  // more rows
  cells.SetCell(3, 4, "anders");
  liste.Refresh();  // same shape, new texts
  cells.SetFixedRows(0);
  liste.Refresh();  // header gone
  cells.SetRowCount(1);
  liste.Refresh();  // a single row
  cells.SetRowCount(2);
  cells.SetFixedRows(1);
  liste.Refresh();  // header over no body row... one body row
  // Two rows with one fixed leave one body row. The model had one row before this refresh too,
  // then without a header.
  EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(StringGridTest, AccessibilityExposesCellsAndHeaders) {
  Fill(cells, 3);
  liste.Refresh();
  liste.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&liste));

  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&liste);
  ASSERT_NE(view, nullptr);
  QAccessibleTableInterface* table = view->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->columnCount(), 8);
  // The table interface counts body rows and not the header, so row 1, column 3 is the cell r2c3.
  QAccessibleInterface* cell = table->cellAt(1, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("r2c3"));
  // Not columnHeaderCells(): Qt 6.4 hands out header cells nobody frees.
  EXPECT_EQ(table->columnDescription(3), QStringLiteral("r0c3"));
}

// Selects body rows top..bottom of columns left..right, as a mouse drag would.
void Select(TStringGrid& grid, int left, int top, int right, int bottom) {
  const QAbstractItemModel& model = *grid.model();
  // Works on model indexes, so `top` and `bottom` are body rows. ClearAndSelect drops the earlier
  // selection; otherwise the cases below would add up.
  grid.selectionModel()->select(QItemSelection(model.index(top, left), model.index(bottom, right)),
                                QItemSelectionModel::ClearAndSelect);
}

TEST_F(StringGridTest, SelectedTextHasTheHeaderOnlyForWholeColumns) {
  Fill(cells, 4);  // header r0, body r1..r3
  liste.Refresh();
  EXPECT_EQ(liste.SelectedText(), QString());

  // Body row 1 is grid row 2, hence r2 in the text. Cells are joined by tabs and rows by line
  // feeds, with none at the end.
  Select(liste, 6, 1, 7, 1);
  EXPECT_EQ(liste.SelectedText(), QStringLiteral("r2c6\tr2c7"));
  Select(liste, 7, 0, 7, 1);  // from the top, but not to the end
  EXPECT_EQ(liste.SelectedText(), QStringLiteral("r1c7\nr2c7"));
  Select(liste, 7, 1, 7, 2);  // to the end, but not from the top
  EXPECT_EQ(liste.SelectedText(), QStringLiteral("r2c7\nr3c7"));
  // Rows 0 to 2 are the whole body, so the header texts of just the two selected columns come
  // first.
  Select(liste, 6, 0, 7, 2);
  EXPECT_EQ(liste.SelectedText(), QStringLiteral("r0c6\tr0c7\nr1c6\tr1c7\nr2c6\tr2c7\nr3c6\tr3c7"));

  liste.selectAll();
  const QStringList rows = liste.SelectedText().split(u'\n');
  // Header and three body rows; the assertion also guards the access to rows[3].
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], QStringLiteral("r0c0\tr0c1\tr0c2\tr0c3\tr0c4\tr0c5\tr0c6\tr0c7"));
  EXPECT_EQ(rows[3], QStringLiteral("r3c0\tr3c1\tr3c2\tr3c3\tr3c4\tr3c5\tr3c6\tr3c7"));

  // Without a fixed row the first row is an ordinary one.
  cells.SetFixedRows(0);
  liste.Refresh();
  // The whole column is selected again, but there is no header to add: r0c0 is there because it is
  // now a body row.
  Select(liste, 0, 0, 0, 3);
  EXPECT_EQ(liste.SelectedText(), QStringLiteral("r0c0\nr1c0\nr2c0\nr3c0"));
}

TEST_F(StringGridTest, CtrlCAndTheContextMenuCopyTheSelection) {
  Fill(cells, 3);
  liste.Refresh();
  liste.show();
  liste.activateWindow();
  // Qt matches shortcuts only in the active window, so the keys are sent once it is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&liste));
  QClipboard& clipboard = *QGuiApplication::clipboard();

  // A known text on the clipboard makes an unwanted copy visible, even one of an empty text.
  clipboard.setText(QStringLiteral("vorher"));
  QTest::keyClick(&liste, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard.text(), QStringLiteral("vorher")) << "nothing selected, nothing copied";

  QTest::keyClick(&liste, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&liste, Qt::Key_C, Qt::ControlModifier);
  // Ctrl+A selects whole columns, so the header counts as a line: one header and two body rows.
  EXPECT_EQ(clipboard.text().split(u'\n').size(), 3);
  EXPECT_TRUE(clipboard.text().startsWith(QStringLiteral("r0c0\tr0c1\t")));

  ASSERT_EQ(liste.contextMenuPolicy(), Qt::ActionsContextMenu);
  const QList<QAction*> menu = liste.actions();
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu[0]->text(), QStringLiteral("Kopieren"));
  Select(liste, 2, 1, 3, 1);
  // Triggers the menu's action directly; opening the menu would start an event loop of its own and
  // block the test.
  menu[0]->trigger();
  EXPECT_EQ(clipboard.text(), QStringLiteral("r2c2\tr2c3"));
}

TEST_F(StringGridTest, MovingKeysWorkInTheGrid) {
  // Enough rows that Page Down can move without reaching the end at once.
  Fill(cells, 101);  // 100 body rows, more than a page
  liste.Refresh();
  liste.resize(600, 300);
  liste.show();
  liste.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&liste));
  liste.setCurrentIndex(model.index(0, 0));

  struct Move {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool rowMoves;  // else the column
    bool forward;
  };
  // Each key starts from where the one before it left off. Down and Right come first because Up
  // and Left could not move from the first cell, and Ctrl+End takes the current cell to the last
  // row before Ctrl+Home brings it back.
  const Move moves[] = {
      {Qt::Key_Down, Qt::NoModifier, true, true},
      {Qt::Key_Up, Qt::NoModifier, true, false},
      {Qt::Key_Right, Qt::NoModifier, false, true},
      {Qt::Key_Left, Qt::NoModifier, false, false},
      {Qt::Key_PageDown, Qt::NoModifier, true, true},
      {Qt::Key_PageUp, Qt::NoModifier, true, false},
      {Qt::Key_End, Qt::NoModifier, false, true},
      {Qt::Key_Home, Qt::NoModifier, false, false},
      {Qt::Key_End, Qt::ControlModifier, true, true},
      {Qt::Key_Home, Qt::ControlModifier, true, false},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(QKeySequence(move.key | move.modifiers).toString().toStdString());
    const QModelIndex before = liste.currentIndex();
    QTest::keyClick(&liste, move.key, move.modifiers);
    const QModelIndex after = liste.currentIndex();
    const int delta = move.rowMoves ? after.row() - before.row() : after.column() - before.column();
    EXPECT_EQ(delta > 0, move.forward);
    // Needed besides the check above: for a backward move, a key that did nothing would pass
    // there, as 0 > 0 is false.
    EXPECT_NE(delta, 0);
    if (move.modifiers == Qt::NoModifier) {  // Ctrl+Home and Ctrl+End also change the column
      // The other coordinate has to stay put, so a key that moved diagonally would fail.
      EXPECT_EQ(move.rowMoves ? after.column() - before.column() : after.row() - before.row(), 0);
    }
  }
  QTest::keyClick(&liste, Qt::Key_A, Qt::ControlModifier);
  // 100 body rows of 8 columns are 800 cells; the header is not among the selected indexes.
  EXPECT_EQ(liste.selectionModel()->selectedIndexes().size(), 100 * 8);
}

}  // namespace
}  // namespace listtrim
