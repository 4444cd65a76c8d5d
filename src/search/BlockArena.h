// Memory in whole blocks taken from the system and given back to it whole: the storage of one
// load of result rows. Nothing is freed piece by piece, so nothing is left scattered among other
// allocations when the load goes; the large blocks are unmapped and the process shrinks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telmaro {

class BlockArena {
 public:
  // Block k holds the offsets from k * kBlockBytes. The first block is small (most loads are a
  // few rows) and comes from the allocator; every later one is mapped from the system.
  static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
  static constexpr std::size_t kFirstBlockBytes = std::size_t(32) << 10;

  BlockArena() = default;
  ~BlockArena();
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  BlockArena(BlockArena&& other) noexcept;
  BlockArena& operator=(BlockArena&& other) noexcept;

  // n contiguous bytes (1 <= n <= kBlockBytes), 8-byte aligned, and their offset: block number
  // times kBlockBytes plus the position in the block. Throws std::bad_alloc when the system has
  // no memory to give.
  std::uint32_t allocate(std::size_t n) {
    const std::size_t start = (used_ + 7) & ~std::size_t(7);
    if (start + n > capacity()) return allocateInNewBlock(n);
    used_ = start + n;
    return std::uint32_t((blocks_.size() - 1) * kBlockBytes + start);
  }

  char* at(std::uint32_t offset) { return blocks_[offset / kBlockBytes] + offset % kBlockBytes; }
  const char* at(std::uint32_t offset) const { return blocks_[offset / kBlockBytes] + offset % kBlockBytes; }

  // The bytes taken from the system so far.
  std::size_t mappedBytes() const {
    return blocks_.empty() ? 0 : kFirstBlockBytes + (blocks_.size() - 1) * kBlockBytes;
  }

  // Gives every block back; the arena is empty afterwards.
  void release();

 private:
  std::size_t capacity() const {
    return blocks_.empty() ? 0 : blocks_.size() == 1 ? kFirstBlockBytes : kBlockBytes;
  }
  std::uint32_t allocateInNewBlock(std::size_t n);

  std::vector<char*> blocks_;
  std::size_t used_ = 0;  // bytes taken in the last block
};

}  // namespace telmaro
