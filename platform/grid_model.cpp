/*
 * Serves a grid's texts to a view on demand, within counts copied at construction and by
 * Refresh(). Body rows are shifted past the fixed rows, and grid row 0 supplies the header.
 */
#include "platform/grid_model.h"

#include "platform/display_text.h"

namespace listtrim {

// The grid is held by reference and must outlive the model.
GridModel::GridModel(const CellGrid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      colCount_(grid.ColCount()),
      rowCount_(grid.RowCount()),
      fixedRows_(grid.FixedRows()) {}

void GridModel::Refresh() {
  if (grid_.ColCount() == colCount_ && grid_.RowCount() == rowCount_ &&
      grid_.FixedRows() == fixedRows_) {
    // Same shape, new texts: a reset would drop the user's selection and
    // scroll position for nothing.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, colCount_ - 1));
    // dataChanged covers the body only; the header needs its own signal.
    if (fixedRows_ > 0) emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
    return;
  }
  // The counts change only between these two calls, so views drop their old indexes along with the
  // old shape.
  beginResetModel();
  colCount_ = grid_.ColCount();
  rowCount_ = grid_.RowCount();
  fixedRows_ = grid_.FixedRows();
  endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent gets 0. Ten grid rows with one fixed leave nine.
  return parent.isValid() ? 0 : rowCount_ - fixedRows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // The text comes from the live grid but the row from the stored counts, so a grid that shrank
  // needs Refresh() before the view asks again.
  return DisplayText(grid_.Cell(index.column(), GridRow(index.row())));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || fixedRows_ == 0 || section < 0 ||
      section >= colCount_) {
    return {};
  }
  return DisplayText(grid_.Cell(section, 0));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace listtrim
