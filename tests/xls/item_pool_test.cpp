// The item pool hands out distinct, aligned, writable slots of its size, from heap blocks and,
// for a pool told to expect many slots, from mapped blocks beyond its first 4 MiB; a released
// slot is handed out again.

#include "xls/XLSItemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Fills `count` slots of `pool`, each with its own number, and checks that none overlaps.
std::vector<void*> FillAndCheck(TItemPool& pool, std::size_t count) {
  std::vector<void*> slots;
  for (std::size_t i = 0; i < count; ++i) {
    void* slot = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
    std::memset(slot, static_cast<int>(i % 251), pool.SlotSize());
    slots.push_back(slot);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(slots[i]);
    for (std::size_t b = 0; b < pool.SlotSize(); ++b)
      if (bytes[b] != i % 251) {
        ADD_FAILURE() << "slot " << i << " was written over";
        return slots;
      }
  }
  return slots;
}

TEST(ItemPool, SlotsOfSmallAndLargePoolsAreDistinctAndKeepWhatIsWritten) {
  // A slot size that does not divide the blocks, and enough slots to pass the heap's 4 MiB
  // and fill several mapped blocks where the pool expects them.
  constexpr std::size_t kSlot = 72;
  const std::size_t many = (TItemPool::kHeapBytes + 3 * TItemPool::kMappedBytes) / kSlot + 100;
  for (const bool expect : {false, true}) {
    TItemPool pool(kSlot);
    if (expect) pool.Expect(many);
    for (void* slot : FillAndCheck(pool, many)) pool.Release(slot);
  }
  TItemPool tiny(3);
  EXPECT_EQ(tiny.SlotSize(), 8u);  // rounded up to hold the free-list link
  for (void* slot : FillAndCheck(tiny, 1000)) tiny.Release(slot);
}

TEST(ItemPool, ReleasedSlotsAreHandedOutAgain) {
  TItemPool pool(40);
  std::vector<void*> slots = FillAndCheck(pool, 10);
  pool.Release(slots[3]);
  pool.Release(slots[7]);
  const std::set<void*> again = {pool.Allocate(), pool.Allocate()};
  if (!TItemPool::kSlotPerHeapBlock) {  // else each slot is a heap block of its own
    EXPECT_EQ(again, (std::set<void*>{slots[3], slots[7]}));
  }
  for (void* slot : again) pool.Release(slot);
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (i != 3 && i != 7) pool.Release(slots[i]);
}

}  // namespace
