#pragma once

#include <cstddef>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/list/cut_record.h"
#include "core/steps/step_progress.h"

namespace listtrim {

// The cuts done to a list since it was loaded, to take back and do again.
class CutHistory {
 public:
  // Step 2 as CutPathColumn does it, remembering what it takes off; cuts
  // taken back before can no longer be done again.
  void Cut(CellGrid& liste, StepProgress* progress = nullptr);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < cuts_.size(); }
  // How many cuts the list has had since it was loaded, those taken back not
  // counted.
  std::size_t Done() const { return done_; }
  // Takes back the last cut not yet taken back; nothing when there is none.
  void Undo(CellGrid& liste, StepProgress* progress = nullptr);
  // Does the last cut taken back again; nothing when there is none.
  void Redo(CellGrid& liste, StepProgress* progress = nullptr);

  // Forgets every cut, as a new list has nothing of them.
  void Clear();

  // Bytes held, for benchmarks.
  std::size_t Bytes() const;

 private:
  std::vector<CutRecord> cuts_;
  std::size_t done_ = 0;  // cuts_[0, done_) are in the list
};

}  // namespace listtrim
