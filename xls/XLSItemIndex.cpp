/*
 * Keeps a key-to-position map in two modes: a sorted vector searched with lower_bound while keys
 * arrive ascending, and a linear-probing hash table once one arrives out of order. Set and Insert
 * try the ordered append first, and Hash switches to the table once, with no way back. Grow
 * enlarges the table before each new key, and Remove shifts positions down to follow an erase from
 * the storage list.
 */
#include "xls/XLSItemIndex.h"

#include <algorithm>

std::uint32_t TItemIndex::Find(std::uint32_t AKey) const {
  if (FOrdered) {
    // A key after the last is what a reader asks for before storing it.
    if (FOrderedKeys.empty() || AKey > FOrderedKeys.back()) return kNone;
    const auto at = std::lower_bound(FOrderedKeys.begin(), FOrderedKeys.end(), AKey);
    if (at == FOrderedKeys.end() || *at != AKey) return kNone;
    return static_cast<std::uint32_t>(at - FOrderedKeys.begin());
  }
  if (FSlots.empty()) return kNone;
  const std::size_t mask = FSlots.size() - 1;
  // The probe ends because Grow keeps at least a quarter of the slots free.
  for (std::size_t i = Home(AKey);; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Position == kNone) return kNone;
    if (slot.Key == AKey) return slot.Position;
  }
}

void TItemIndex::Hash() {
  std::size_t size = 16;
  while (4 * (FOrderedKeys.size() + 1) > 3 * size) size *= 2;
  std::vector<TSlot> pairs(FOrderedKeys.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {FOrderedKeys[i], static_cast<std::uint32_t>(i)};
  Rehash(size, std::move(pairs));
  FOrderedKeys = {};
  FOrdered = false;
}

TItemIndex::TSlot& TItemIndex::SlotOf(std::uint32_t AKey) {
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = Home(AKey);; i = (i + 1) & mask) {
    TSlot& slot = FSlots[i];
    if (slot.Position == kNone || slot.Key == AKey) return slot;
  }
}

void TItemIndex::Set(std::uint32_t AKey, std::uint32_t APosition) {
  if (AppendInOrder(AKey, APosition)) return;
  if (FOrdered) Hash();
  Grow();
  TSlot& slot = SlotOf(AKey);
  if (slot.Position == kNone) ++FCount;
  slot = {AKey, APosition};
}

std::uint32_t TItemIndex::InsertOutOfOrder(std::uint32_t AKey, std::uint32_t APosition) {
  if (FOrdered) {
    const std::uint32_t found = Find(AKey);
    if (found != kNone) return found;
    Hash();
  }
  Grow();
  TSlot& slot = SlotOf(AKey);
  if (slot.Position != kNone) return slot.Position;
  ++FCount;
  slot = {AKey, APosition};
  return kNone;
}

void TItemIndex::Remove(std::uint32_t AKey, std::uint32_t APosition) {
  if (FOrdered) {
    if (APosition < FOrderedKeys.size() && FOrderedKeys[APosition] == AKey)
      FOrderedKeys.erase(FOrderedKeys.begin() + APosition);
    return;
  }
  std::vector<TSlot> old;
  old.reserve(FCount);
  for (const TSlot& slot : FSlots) {
    if (slot.Position == kNone || slot.Key == AKey) continue;
    // Positions above the removed one drop by one, matching the erase of the storage list.
    old.push_back({slot.Key, slot.Position > APosition ? slot.Position - 1 : slot.Position});
  }
  Rehash(FSlots.size(), std::move(old));
}

void TItemIndex::Rehash(std::size_t ASlots, std::vector<TSlot> AOld) {
  FSlots.assign(ASlots, TSlot{});
  FCount = 0;
  FShift = 64;
  // Counts log2 of the size down from 64: 16 slots give 60, so Home keeps the top four bits of the
  // product, 0 to 15.
  for (std::size_t n = ASlots; n > 1; n >>= 1) --FShift;
  for (const TSlot& slot : AOld) {
    if (slot.Position == kNone) continue;
    SlotOf(slot.Key) = slot;  // keys are distinct, and the table is large enough
    ++FCount;
  }
}
