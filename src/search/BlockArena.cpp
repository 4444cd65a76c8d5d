// Large blocks mapped straight from the system: the allocator would keep large freed blocks for
// reuse and serve later small requests from them, which pins them in the process.
#include "search/BlockArena.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdlib>
#include <new>
#include <utility>

namespace telmaro {

BlockArena::~BlockArena() { release(); }

BlockArena::BlockArena(BlockArena&& other) noexcept
    : blocks_(std::move(other.blocks_)), used_(std::exchange(other.used_, 0)) {
  other.blocks_.clear();
}

BlockArena& BlockArena::operator=(BlockArena&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    used_ = std::exchange(other.used_, 0);
  }
  return *this;
}

std::uint32_t BlockArena::allocateInNewBlock(std::size_t n) {
  assert(n >= 1 && n <= kBlockBytes);
  if (blocks_.size() >= (std::size_t(1) << 32) / kBlockBytes) throw std::bad_alloc();
  blocks_.reserve(blocks_.size() + 1);
  if (blocks_.empty() && n <= kFirstBlockBytes) {
    void* first = std::malloc(kFirstBlockBytes);
    if (!first) throw std::bad_alloc();
    blocks_.push_back(static_cast<char*>(first));
    used_ = n;
    return 0;
  }
  if (blocks_.empty()) blocks_.push_back(nullptr);  // no first block: its offsets stay unused
  // A load that has filled a mapped block goes on to fill the later ones through: their pages
  // are made present at once rather than one fault at a time. The first mapped block is left to
  // fault in as it fills, so that a load of a few hundred kilobytes does not pay for a megabyte.
  const int populate = blocks_.size() >= 2 ? MAP_POPULATE : 0;
  void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  blocks_.push_back(static_cast<char*>(block));
  used_ = n;
  return std::uint32_t((blocks_.size() - 1) * kBlockBytes);
}

void BlockArena::release() {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (i == 0) {
      std::free(blocks_[i]);
    } else {
      ::munmap(blocks_[i], kBlockBytes);
    }
  }
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = 0;
}

}  // namespace telmaro
