#include "core/steps/cut_history.h"

#include <utility>

#include "core/list/list_rules.h"
#include "core/steps/list_steps.h"

namespace listtrim {

void CutHistory::Cut(CellGrid& liste, StepProgress* progress) {
  CutRecord record;
  record.Reserve(liste.RowCount() - 1);
  CutPathColumn(liste, progress, &record);
  record.Finish();
  cuts_.resize(done_);
  cuts_.push_back(std::move(record));
  done_ = cuts_.size();
}

void CutHistory::Undo(CellGrid& liste, StepProgress* progress) {
  if (!CanUndo()) return;
  cuts_[done_ - 1].PutBack(liste, kPathColumn, progress);
  --done_;
}

void CutHistory::Redo(CellGrid& liste, StepProgress* progress) {
  if (!CanRedo()) return;
  // The list is as it was before that cut, so the cut again takes off the
  // same bytes as the record holds.
  CutPathColumn(liste, progress);
  ++done_;
}

void CutHistory::Clear() {
  cuts_.clear();
  done_ = 0;
}

std::size_t CutHistory::Bytes() const {
  std::size_t bytes = cuts_.capacity() * sizeof(CutRecord);
  for (const CutRecord& cut : cuts_) bytes += cut.Bytes();
  return bytes;
}

}  // namespace listtrim
