#pragma once

#include <QPointer>
#include <QTableView>

#include "core/list/cell_grid.h"
#include "platform/grid_model.h"
#include "platform/held_picture.h"

namespace listtrim {

class CellCopy;
class CellToolTips;

// A string grid: a table view over a CellGrid it owns. It shows the grid's
// columns at their widths and its rows at the default row height; a fixed
// top row is drawn as the header, which does not scroll. The user may select
// a cell or one rectangle of cells but cannot edit cells, nor resize or move
// rows and columns. Ctrl+C, and "Kopieren" in its context menu, copy the
// selected cells (see SelectedText()); Shift+F10 and the menu key open that
// menu at the current cell. A cell whose text is wider than its column shows
// the text in full as its tooltip. Typing into the grid does not search it:
// Qt's type-ahead would turn every cell of a column into characters, which
// freezes the window on a long list; FindNext() searches the bytes instead.
//
// Changes to Cells() show only after Refresh(), so a step that fills a
// million rows pays for one redraw, not a million.
//
// The view is here; the copy (CellCopy), the tooltips (CellToolTips), the
// find (NextMatch) and the held picture (HeldPicture) each have their own
// file.
class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  // Holds the grid's picture while a step changes its cells (see Hold()),
  // so that a window repainting during the step keeps showing the list as
  // it was; when it goes out of scope, also when a step fails part-way and
  // its exception passes by, lets go and calls Refresh(): the user then
  // sees what the step did.
  class RefreshGuard {
   public:
    explicit RefreshGuard(TStringGrid& grid) : grid_(grid) { grid_.Hold(); }
    ~RefreshGuard() {
      grid_.Refresh();
      grid_.LetGo();
    }
    RefreshGuard(const RefreshGuard&) = delete;
    RefreshGuard& operator=(const RefreshGuard&) = delete;

   private:
    TStringGrid& grid_;
  };

  TStringGrid(int colCount, int defaultColWidth, int defaultRowHeight, QWidget* parent = nullptr);

  CellGrid& Cells() { return cells_; }
  const CellGrid& Cells() const { return cells_; }

  // Shows the grid's current counts, fixed rows, column widths and texts.
  void Refresh();

  // Covers the grid with a picture of it as it is now, which it keeps
  // showing, whatever repaints, until LetGo(); the window thus never shows a
  // half-done step, nor an unpainted area where the grid is.
  void Hold();
  void LetGo();
  bool Held() const { return held_ != nullptr; }

  // The selected cells as ClipboardText() gives them; with the header row
  // when the selection reaches from the first row under it to the last, as
  // whole columns do (Ctrl+A selects all). Empty when nothing is selected.
  QString SelectedText() const;
  // Puts SelectedText() on the clipboard; does nothing when nothing is
  // selected.
  void CopySelection();

  // Makes the next cell, after the current one and wrapping round, whose
  // shown text contains `text` (see FindQuery) the current and only
  // selected cell, and scrolls to it. False, changing nothing, when no
  // cell of the body matches.
  bool FindNext(const QString& text, bool matchCase);

  // The tooltip of the cell at `pos` in the viewport: its text, wrapped into
  // lines, when it does not fit its column; else empty.
  QString ToolTipAt(QPoint pos) const;

  void keyboardSearch(const QString& search) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CellGrid cells_;
  GridModel model_;
  CellCopy* copy_ = nullptr;
  CellToolTips* toolTips_ = nullptr;
  QPointer<HeldPicture> held_;
};

}  // namespace listtrim
