#pragma once
// Storage of one container's items: slots of one size carved from blocks, a freed slot reused
// by the next item. A sheet of a few hundred thousand cells then costs no heap call and no
// allocator header per cell. Slots come in 64 KiB blocks from the heap; a pool told to expect
// many slots takes, beyond its first 4 MiB, 2 MiB blocks mapped on their own and marked for
// huge pages, as many as the slots expected fill, so that where the system offers them one
// page fault brings in 2 MiB instead of 4 KiB. Builds with AddressSanitizer give every slot
// its own heap block instead, so that a stale item pointer is still caught.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class TItemPool {
 public:
  // Slots of `ASlotSize` bytes (rounded up to 8), aligned for any item.
  explicit TItemPool(std::size_t ASlotSize);
  ~TItemPool();
  TItemPool(const TItemPool&) = delete;
  TItemPool& operator=(const TItemPool&) = delete;

  std::size_t SlotSize() const { return FSlotSize; }
  // A slot of uninitialised memory; raises std::bad_alloc when memory runs out.
  void* Allocate() {
    if (FNext == FEnd || FFree) return AllocateSlowly();
    void* slot = FNext;
    FNext += FSlotSize;
    return slot;
  }
  // Gives back a slot of this pool whose item has been destroyed.
  void Release(void* ASlot);
  // Tells that the pool will hold about `ACount` slots in all, so that it may take mapped
  // blocks for them.
  void Expect(std::size_t ACount) {
    FExpectedBytes = std::max(FExpectedBytes, ACount * FSlotSize);
  }

  // Builds with AddressSanitizer: every slot a heap block of its own.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kSlotPerHeapBlock = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kSlotPerHeapBlock = true;
#else
  static constexpr bool kSlotPerHeapBlock = false;
#endif
#else
  static constexpr bool kSlotPerHeapBlock = false;
#endif
  static constexpr std::size_t kBlockBytes = 64 * 1024;          // a heap block
  static constexpr std::size_t kHeapBytes = 4 * 1024 * 1024;     // heap blocks before mapped ones
  static constexpr std::size_t kMappedBytes = 2 * 1024 * 1024;   // a mapped block

 private:
  // Frees a block the way it was taken.
  struct TBlockFree {
    bool Mapped = false;  // a mapping of kMappedBytes, not a heap block
    void operator()(std::byte* ABlock) const;
  };
  using TBlock = std::unique_ptr<std::byte[], TBlockFree>;

  // A released slot, else a slot of a new block (or its own heap block).
  void* AllocateSlowly();
  // A new block of `ABytes` for the slots: a mapped one once the heap blocks hold 4 MiB and
  // the slots expected fill it (unless the system refuses the mapping), else from the heap.
  TBlock NewBlock(std::size_t& ABytes);

  std::size_t FSlotSize;           // bytes per slot
  std::vector<TBlock> FBlocks;     // every block, the newest last
  std::size_t FBlockBytes = 0;     // bytes of all blocks
  std::size_t FExpectedBytes = 0;  // bytes of the slots expected in all
  std::byte* FNext = nullptr;      // the next unused slot of the newest block
  std::byte* FEnd = nullptr;       // the end of the newest block's slots
  void* FFree = nullptr;           // released slots, each holding the next
};
