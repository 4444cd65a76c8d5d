// An open-addressing hash table from names in the engine's canonical form to small numbers,
// for the look-ups of a resolve: many probes, almost all of them misses, no allocation.
//
// The caller supplies the 64-bit hash of each key (so that the hashes of all the beginnings of
// a text are worked out in one pass) and the key's characters, which a hit compares in full.
#pragma once

#include "address/AddressText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// Two bits of a Bloom filter of bits bits (a power of two) for a key's hash: a look-up whose
// bits are not both set misses without touching the table.
inline std::uint64_t bloomBit(std::uint64_t hash, int which, std::uint64_t bits) {
  const std::uint64_t h = which ? (hash * 0x9E3779B97F4A7C15ull) >> 29 : hash >> 7;
  return h & (bits - 1);
}

// A slot of the tables below: the key's hash (0: empty), its characters in the table's buffer
// of keys, and its value.
struct KeySlot {
  std::uint64_t hash = 0;
  std::uint32_t key = 0;
  std::uint32_t size = 0;
  std::uint32_t value = 0;
};

class KeyTable {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  // The value stored for key, or value when key is new (then stored). key is canonical.
  std::uint32_t insert(std::uint64_t hash, std::u16string_view key, std::uint32_t value) {
    hash |= 1;  // never the empty slot's 0
    if ((count_ + 1) * 2 > slots_.size()) grow();
    if (bloom_.empty()) bloom_.assign(kBloomBits / 64, 0);
    for (int w = 0; w < 2; ++w) {
      const std::uint64_t b = bloomBit(hash, w, kBloomBits);
      bloom_[b / 64] |= std::uint64_t(1) << (b % 64);
    }
    KeySlot* s = place(hash, key);
    if (s->hash) return s->value;
    *s = KeySlot{hash, std::uint32_t(keys_.size()), std::uint32_t(key.size()), value};
    keys_.append(key);
    ++count_;
    return value;
  }

  // The value stored for the key whose hash is hash and whose canonical form is that of text
  // (which may hold marks and breaks); kAbsent when there is none.
  std::uint32_t find(std::uint64_t hash, std::u16string_view text) const {
    if (slots_.empty()) return kAbsent;
    hash |= 1;
    for (int w = 0; w < 2; ++w) {
      const std::uint64_t b = bloomBit(hash, w, kBloomBits);
      if (!(bloom_[b / 64] & (std::uint64_t(1) << (b % 64)))) return kAbsent;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const KeySlot& s = slots_[i];
      if (!s.hash) return kAbsent;
      if (s.hash == hash && sameCanonical(std::u16string_view(keys_).substr(s.key, s.size), text)) return s.value;
    }
  }

 private:
  KeySlot* place(std::uint64_t hash, std::u16string_view key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      KeySlot& s = slots_[i];
      if (!s.hash) return &s;
      if (s.hash == hash && std::u16string_view(keys_).substr(s.key, s.size) == key) return &s;
    }
  }

  void grow() {
    std::vector<KeySlot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, KeySlot{});
    const std::size_t mask = slots_.size() - 1;
    for (const KeySlot& s : old) {
      if (!s.hash) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].hash) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  static constexpr std::uint64_t kBloomBits = 1 << 16;  // 8 KB: ample for the names of a country

  std::vector<KeySlot> slots_;
  std::u16string keys_;
  std::size_t count_ = 0;
  std::vector<std::uint64_t> bloom_;
};

// A hash table split into one small region per space (the towns of one municipality, say), each
// sized for its keys when it is started. A space's keys are inserted together, so building the
// table touches memory from one end to the other, and a look-up touches one small region.
//
// A key may stand for several values: the first is kept in the slot, the others in a list
// (multiple()); values with the top bit set are list indexes.
class RegionTable {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
  static constexpr std::uint32_t kListBit = 0x80000000u;

  // Makes room for spaces 0 .. spaces-1, none started.
  void prepare(std::size_t spaces, std::size_t keys, std::size_t keyChars) {
    regions_.assign(spaces, Region{});
    slots_.reserve(keys * 4 + spaces * 4);  // each region a power of two at least twice its keys
    bloom_.reserve(keys / 2 + spaces * 2);  // and a filter of at least twelve bits a key
    keys_.reserve(keyChars);
  }

  // Starts the region of space with room for keys keys. Each space is started once, before
  // its first insert.
  void start(std::uint32_t space, std::size_t keys) {
    std::size_t size = 4;
    while (size < keys * 2) size *= 2;
    std::size_t bits = 64;
    while (bits < keys * 12) bits *= 2;
    regions_[space] = Region{std::uint32_t(slots_.size()), std::uint32_t(size - 1), std::uint32_t(bloom_.size()),
                             std::uint32_t(bits)};
    slots_.resize(slots_.size() + size);
    bloom_.resize(bloom_.size() + bits / 64);
  }

  // Adds value to the values of key in space.
  void insert(std::uint32_t space, std::uint64_t hash, std::u16string_view key, std::uint32_t value) {
    const Region r = regions_[space];
    hash |= 1;
    for (int w = 0; w < 2; ++w) {
      const std::uint64_t b = bloomBit(hash, w, r.bloomBits);
      bloom_[r.bloom + b / 64] |= std::uint64_t(1) << (b % 64);
    }
    for (std::uint32_t i = mix(hash) & r.mask;; i = (i + 1) & r.mask) {
      KeySlot& s = slots_[r.base + i];
      if (!s.hash) {
        s = KeySlot{hash, std::uint32_t(keys_.size()), std::uint32_t(key.size()), value};
        keys_.append(key);
        return;
      }
      if (s.hash != hash || std::u16string_view(keys_).substr(s.key, s.size) != key) continue;
      if (!(s.value & kListBit)) {
        if (s.value == value) return;
        lists_.push_back({s.value});
        s.value = kListBit | std::uint32_t(lists_.size() - 1);
      }
      std::vector<std::uint32_t>& list = lists_[s.value & ~kListBit];
      if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
      return;
    }
  }

  // The value of the key in space whose hash is hash and whose canonical form is text's:
  // a value, a list (kListBit set), or kAbsent.
  std::uint32_t find(std::uint32_t space, std::uint64_t hash, std::u16string_view text) const {
    if (space >= regions_.size()) return kAbsent;
    const Region r = regions_[space];
    if (r.mask == 0) return kAbsent;
    hash |= 1;
    // The region's Bloom filter first: most look-ups of a resolve miss, and miss here.
    for (int w = 0; w < 2; ++w) {
      const std::uint64_t b = bloomBit(hash, w, r.bloomBits);
      if (!(bloom_[r.bloom + b / 64] & (std::uint64_t(1) << (b % 64)))) return kAbsent;
    }
    for (std::uint32_t i = mix(hash) & r.mask;; i = (i + 1) & r.mask) {
      const KeySlot& s = slots_[r.base + i];
      if (!s.hash) return kAbsent;
      if (s.hash == hash && sameCanonical(std::u16string_view(keys_).substr(s.key, s.size), text)) return s.value;
    }
  }

  // The values of found (a value, or a list), one after the other.
  template <class F>
  void forEach(std::uint32_t found, F f) const {
    if (found == kAbsent) return;
    if (!(found & kListBit)) {
      f(found);
      return;
    }
    for (std::uint32_t v : lists_[found & ~kListBit]) f(v);
  }

 private:
  struct Region {
    std::uint32_t base = 0;
    std::uint32_t mask = 0;  // slots - 1; 0 for a space never started
    std::uint32_t bloom = 0;      // its Bloom filter: bloom_[bloom .. + bloomBits / 64)
    std::uint32_t bloomBits = 64;
  };

  static std::uint32_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return std::uint32_t(h);
  }

  std::vector<Region> regions_;
  std::vector<KeySlot> slots_;
  std::u16string keys_;
  std::vector<std::vector<std::uint32_t>> lists_;
  std::vector<std::uint64_t> bloom_;
};

}  // namespace telmaro::address
