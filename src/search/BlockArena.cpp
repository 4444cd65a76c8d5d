// Blocks mapped straight from the system: the allocator would keep large freed blocks for reuse
// and serve later small requests from them, which pins them in the process.
#include "search/BlockArena.h"

#include <sys/mman.h>

#include <cassert>
#include <new>
#include <utility>

namespace telmaro {

BlockArena::~BlockArena() { release(); }

BlockArena::BlockArena(BlockArena&& other) noexcept
    : blocks_(std::move(other.blocks_)), used_(std::exchange(other.used_, kBlockBytes)) {
  other.blocks_.clear();
}

BlockArena& BlockArena::operator=(BlockArena&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    used_ = std::exchange(other.used_, kBlockBytes);
  }
  return *this;
}

std::uint32_t BlockArena::allocate(std::size_t n) {
  assert(n >= 1 && n <= kBlockBytes);
  const std::size_t start = (used_ + 7) & ~std::size_t(7);
  if (start + n > kBlockBytes) {
    if (blocks_.size() >= (std::size_t(1) << 32) / kBlockBytes) throw std::bad_alloc();
    blocks_.reserve(blocks_.size() + 1);
    // The first block is touched page by page (a small load uses a few pages of it); later ones
    // belong to large loads and are filled through, so their pages are made present at once.
    const int populate = blocks_.empty() ? 0 : MAP_POPULATE;
    void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    blocks_.push_back(static_cast<char*>(block));
    used_ = n;
    return std::uint32_t((blocks_.size() - 1) * kBlockBytes);
  }
  used_ = start + n;
  return std::uint32_t((blocks_.size() - 1) * kBlockBytes + start);
}

void BlockArena::release() {
  for (char* block : blocks_) ::munmap(block, kBlockBytes);
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = kBlockBytes;
}

}  // namespace telmaro
