// The transposition table shared by all search threads, and the table of exact PV results.
//
// An entry keeps a lower and an upper bound side by side, each with its own depth. All
// threads read and write the table without locks, one field at a time; every field access
// goes through a relaxed atomic so that concurrent use is well defined, and readers validate
// what they take (hash moves are tested for pseudo-legality before they are made).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "platform/atomic_ref.h"

namespace tarvelo {

struct TransEntry {
  uint32_t lock;  // upper 32 bits of the position key
  uint8_t flags;
  uint8_t age;
  uint8_t upper_depth;  // half-plies; 0 = no upper bound
  uint8_t lower_depth;  // half-plies; 0 = no lower bound
  int16_t lower_value;  // the score is at least this
  int16_t upper_value;  // the score is below this
  uint16_t move;
  uint16_t unused;
};
static_assert(sizeof(TransEntry) == 16);
// A key's entries stand in the bucket of TT_BUCKET_ENTRIES entries its low bits choose; one
// key may have several of them (a store that may not update an entry in place takes another).
constexpr int TT_BUCKET_ENTRIES = 4;

constexpr uint8_t TT_LOWER = 1;
constexpr uint8_t TT_UPPER = 2;
constexpr uint8_t TT_CUT_UPPER = 4;  // upper bound from a cut-node that failed low
constexpr uint8_t TT_ALL_LOWER = 8;  // lower bound from an all-node that failed high
constexpr uint8_t TT_EXACT = 16;

struct PvEntry {
  uint64_t key;
  int32_t value;
  uint16_t move;
  uint8_t depth;
  uint8_t age;
};
static_assert(sizeof(PvEntry) == 16);
constexpr int PV_TABLE_SIZE = 65536;
constexpr int PV_BUCKET_ENTRIES = 4;

extern TransEntry* tt_table;
extern uint64_t tt_entries;
extern uint64_t tt_mask;
extern uint64_t tt_age;
extern PvEntry pv_table[PV_TABLE_SIZE];

// Relaxed atomic access to one field of a shared entry.
template <class T>
inline T tt_load(const T& field) {
  return AtomicRef<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T>
inline void tt_store_field(T& field, T value) {
  AtomicRef<T>(field).store(value, std::memory_order_relaxed);
}

// First entry of the key's bucket.
inline TransEntry* tt_bucket(uint64_t key) { return tt_table + (key & tt_mask); }
inline uint32_t tt_lock_of(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// The entries of a key's bucket that carry its lock, in bucket order, each lock loaded once
// as the walk reaches it. Several entries may carry one lock, and a reader looks at them all:
//   for (TransEntry* e : tt_entries_of(key)) ...
class TtKeyEntries {
 public:
  class Iterator {
   public:
    Iterator(TransEntry* e, TransEntry* end, uint32_t lock) : e_(e), end_(end), lock_(lock) { skip(); }
    TransEntry* operator*() const { return e_; }
    Iterator& operator++() {
      ++e_;
      skip();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return e_ != other.e_; }

   private:
    void skip() {
      while (e_ != end_ && tt_load(e_->lock) != lock_) ++e_;
    }
    TransEntry* e_;
    TransEntry* end_;
    uint32_t lock_;
  };

  TtKeyEntries(TransEntry* bucket, uint32_t lock) : bucket_(bucket), lock_(lock) {}
  Iterator begin() const { return Iterator(bucket_, bucket_ + TT_BUCKET_ENTRIES, lock_); }
  Iterator end() const { return Iterator(bucket_ + TT_BUCKET_ENTRIES, bucket_ + TT_BUCKET_ENTRIES, lock_); }

 private:
  TransEntry* bucket_;
  uint32_t lock_;
};
inline TtKeyEntries tt_entries_of(uint64_t key) { return TtKeyEntries(tt_bucket(key), tt_lock_of(key)); }
// The nodes call it right after making a move, so that the child's bucket is on its way
// while the new position is evaluated.
inline void tt_prefetch(uint64_t key) { __builtin_prefetch(tt_bucket(key)); }
// Marks an entry as used by the current search (after a cut-off on it).
inline void tt_touch(TransEntry* e) { tt_store_field(e->age, static_cast<uint8_t>(tt_age)); }

// Number of entries a "Hash" value gives: largest power of two of megabytes, 16-byte entries.
uint64_t tt_entries_for(int megabytes);
// Allocates the table for "Hash" (zero filled, PvTable cleared, age 0); a failed allocation
// keeps the old table. Returns the megabytes allocated.
int tt_allocate(int megabytes);
// Zero-fills the table and the PvTable and sets the age to 0 (new game).
void tt_clear();
// Advances the generation at the start of a search.
inline void tt_new_search() { tt_age = (tt_age + 1) & 255; }
// The table's fill for "hashfull": permille of its first TT_FILL_SAMPLE entries that hold a
// result and carry the current age (written, or used for a cut-off, in this search or in one
// 256 searches back, whose age it shares).
constexpr int TT_FILL_SAMPLE = 1000;
int tt_hashfull();

void tt_store_lower(uint64_t key, uint32_t move, int depth, int value);
void tt_store_upper(uint64_t key, int depth, int value);
void tt_store_all_lower(const Position* pos, uint32_t move, int depth, int value);
void tt_store_cut_upper(const Position* pos, int depth, int value);
void tt_store_exact(const Position* pos, uint32_t move, int depth, int value);
void pv_store(const Position* pos, uint32_t move, int depth, int value);

// The PvTable entry holding the full key, or nullptr.
const PvEntry* pv_find(uint64_t key);

}  // namespace tarvelo
