#include "xls/XLSItemPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// A mapping of TItemPool::kMappedBytes aligned to its size (where a huge page fits), marked for
// huge pages; nullptr when the system refuses.
std::byte* MapAlignedBlock() {
  constexpr std::size_t size = TItemPool::kMappedBytes;
  void* mapped =
      mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  // Twice the size taken, the aligned part kept and the rest given back.
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + size - 1) & ~std::uintptr_t{size - 1};
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = size - (aligned - start); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint; refusal is harmless
#endif
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

void TItemPool::TBlockFree::operator()(std::byte* ABlock) const {
  if (Mapped) munmap(ABlock, kMappedBytes);
  else delete[] ABlock;
}

TItemPool::TItemPool(std::size_t ASlotSize)
    : FSlotSize(std::max<std::size_t>((ASlotSize + 7) / 8 * 8, sizeof(void*))) {}

TItemPool::~TItemPool() = default;

TItemPool::TBlock TItemPool::NewBlock(std::size_t& ABytes) {
  if (FBlockBytes >= kHeapBytes && FBlockBytes + kMappedBytes <= FExpectedBytes) {
    if (std::byte* mapped = MapAlignedBlock()) {
      ABytes = kMappedBytes;
      return TBlock(mapped, TBlockFree{true});
    }
  }
  ABytes = std::max(kBlockBytes / FSlotSize, std::size_t{1}) * FSlotSize;
  return TBlock(new std::byte[ABytes], TBlockFree{false});
}

void* TItemPool::AllocateSlowly() {
  if (kSlotPerHeapBlock) return ::operator new(FSlotSize);
  if (FFree) {
    void* slot = FFree;
    FFree = *static_cast<void**>(slot);
    return slot;
  }
  if (FBlocks.size() == FBlocks.capacity()) FBlocks.reserve(2 * FBlocks.size() + 8);
  std::size_t bytes = 0;
  TBlock block = NewBlock(bytes);
  FBlockBytes += bytes;
  FNext = block.get();
  FEnd = FNext + bytes / FSlotSize * FSlotSize;
  FBlocks.push_back(std::move(block));  // room was made above: cannot fail
  void* slot = FNext;
  FNext += FSlotSize;
  return slot;
}

void TItemPool::Release(void* ASlot) {
  if (kSlotPerHeapBlock) {
    ::operator delete(ASlot);
    return;
  }
  *static_cast<void**>(ASlot) = FFree;
  FFree = ASlot;
}
