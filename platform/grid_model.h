#pragma once

#include <QAbstractTableModel>

#include "core/list/cell_grid.h"

namespace listtrim {

// The table model a TStringGrid draws: the shown columns of a CellGrid, its
// fixed row as the horizontal header and the rows under it as the body. With
// no fixed row there is no header and the body holds every row.
//
// The counts are read from the grid only by Refresh(), so a step may change
// the grid row by row without the view noticing in between, and the model
// never reports counts that changed without a signal. Texts are read from the
// grid, and turned into characters, only when the view asks for a cell.
class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(const CellGrid& grid, QObject* parent = nullptr);

  // Takes over the grid's counts; then the view redraws every cell. Costs
  // the same for a million rows as for five.
  void Refresh();

  // The grid row shown in body row `row`.
  int GridRow(int row) const { return row + fixedRows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const CellGrid& grid_;
  int colCount_;
  int rowCount_;
  int fixedRows_;
};

}  // namespace listtrim
