#include "core/steps/cut_history.h"

#include <utility>

#include "core/steps/list_steps.h"
#include "core/steps/row_chunks.h"

namespace listtrim {
namespace {

// Hides again (`hide`) or shows again what `cut` took off each row.
void Change(CellGrid& liste, const CutRecord& cut, bool hide, StepProgress* progress) {
  const LengthTable& taken = cut.Taken();
  RemakeHidden(liste, taken.Chunks(), static_cast<std::size_t>(cut.Rows()) + kHeaderRows, progress,
               [&](std::size_t chunk, const ChunkRoom& room) {
                 return liste.ChangedPathChunk(chunk, taken.ChunkAt(chunk), hide, room.first,
                                               room.second);
               });
}

}  // namespace

void CutHistory::Cut(CellGrid& liste, StepProgress* progress) {
  // Room first: once the grid is cut, its record must find its place.
  cuts_.reserve(done_ + 1);
  CutRecord record;
  CutPathColumn(liste, progress, &record);
  cuts_.resize(done_);
  cuts_.push_back(std::move(record));
  done_ = cuts_.size();
}

void CutHistory::Undo(CellGrid& liste, StepProgress* progress) {
  if (!CanUndo()) return;
  Change(liste, cuts_[done_ - 1], false, progress);
  --done_;
}

void CutHistory::Redo(CellGrid& liste, StepProgress* progress) {
  if (!CanRedo()) return;
  // The list is as it was before that cut, which therefore took off just
  // what its record holds.
  Change(liste, cuts_[done_], true, progress);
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
