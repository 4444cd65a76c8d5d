// Memory in whole blocks taken from the system and given back to it whole: the storage of one
// load of result rows. Nothing is freed piece by piece, so nothing is left scattered among other
// allocations when the load goes; the blocks are unmapped and the process shrinks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telmaro {

class BlockArena {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

  BlockArena() = default;
  ~BlockArena();
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  BlockArena(BlockArena&& other) noexcept;
  BlockArena& operator=(BlockArena&& other) noexcept;

  // n contiguous bytes (1 <= n <= kBlockBytes), 8-byte aligned, and their offset: block number
  // times kBlockBytes plus the position in the block. Throws std::bad_alloc when the system has
  // no memory to map.
  std::uint32_t allocate(std::size_t n);

  char* at(std::uint32_t offset) { return blocks_[offset / kBlockBytes] + offset % kBlockBytes; }
  const char* at(std::uint32_t offset) const { return blocks_[offset / kBlockBytes] + offset % kBlockBytes; }

  // The bytes mapped so far.
  std::size_t mappedBytes() const { return blocks_.size() * kBlockBytes; }

  // Gives every block back; the arena is empty afterwards.
  void release();

 private:
  std::vector<char*> blocks_;
  std::size_t used_ = kBlockBytes;  // bytes taken in the last block
};

}  // namespace telmaro
