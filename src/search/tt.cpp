/*
 * Stores search results in two hash tables: the main table, whose entries pair a lower and an
 * upper bound, each with its own depth, and a table of exact results keyed by the full key. Bounds
 * reach the main table through store, which updates an entry of the same key or evicts a victim
 * from its bucket; exact results go to both tables. Both tables pick victims by comparing an
 * entry's age with the shared tt_age. A successful tt_allocate has to come before any store into
 * the main table, as tt_table starts out null.
 */
#include "search/tt.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace tarvelo {

TransEntry* tt_table = nullptr;
uint64_t tt_entries = 0;
uint64_t tt_mask = 0;
// Entries keep only the low 8 bits of this, so ages are compared modulo 256 and an entry written
// exactly 256 ages ago counts as current.
uint64_t tt_age = 0;
PvEntry pv_table[PV_TABLE_SIZE];

namespace {

int tt_megabytes = 0;

constexpr uint8_t NO_FLAGS = 0;

// Entries of an earlier search score above every entry of the current one; among equal ages
// the shallowest entry scores highest.
int replacement_score(const TransEntry* e) {
  // The mask turns a negative difference into a large one: an entry one age behind gives 255, so
  // at depth 10 it scores 65526, while a current entry of that depth scores 246. The depth term
  // stays within 1 to 256 and so never outweighs a step in age.
  int age_difference = (tt_load(e->age) - static_cast<int>(tt_age)) & 255;
  int depth = std::max(tt_load(e->lower_depth), tt_load(e->upper_depth));
  return age_difference * 256 + 256 - depth;
}

TransEntry* replacement_victim(TransEntry* bucket) {
  TransEntry* victim = bucket;
  int best = replacement_score(bucket);
  for (int i = 1; i < TT_BUCKET_ENTRIES; ++i) {
    int score = replacement_score(bucket + i);
    if (score > best) {
      best = score;
      victim = bucket + i;
    }
  }
  return victim;
}

void write_entry(TransEntry* e, uint32_t lock, uint8_t flags, int lower_depth, int lower_value,
                 int upper_depth, int upper_value, uint32_t move) {
  tt_store_field(e->lock, lock);
  tt_store_field(e->flags, flags);
  tt_store_field(e->age, static_cast<uint8_t>(tt_age));
  tt_store_field(e->lower_depth, static_cast<uint8_t>(lower_depth));
  tt_store_field(e->upper_depth, static_cast<uint8_t>(upper_depth));
  tt_store_field(e->lower_value, static_cast<int16_t>(lower_value));
  tt_store_field(e->upper_value, static_cast<int16_t>(upper_value));
  tt_store_field(e->move, static_cast<uint16_t>(move & MOVE_MASK));
}

// Leaves the lock and the upper bound alone, so the entry must already belong to the key being
// stored.
void write_lower(TransEntry* e, uint8_t flags, int depth, int value, uint32_t move) {
  tt_store_field(e->flags, flags);
  tt_store_field(e->lower_depth, static_cast<uint8_t>(depth));
  tt_store_field(e->move, static_cast<uint16_t>(move & MOVE_MASK));
  tt_store_field(e->lower_value, static_cast<int16_t>(value));
  tt_store_field(e->age, static_cast<uint8_t>(tt_age));
}

// The move is left as it is: an upper bound brings none of its own, and the one saved with the
// lower bound stays usable.
void write_upper(TransEntry* e, uint8_t flags, int depth, int value) {
  tt_store_field(e->flags, flags);
  tt_store_field(e->upper_depth, static_cast<uint8_t>(depth));
  tt_store_field(e->upper_value, static_cast<int16_t>(value));
  tt_store_field(e->age, static_cast<uint8_t>(tt_age));
}

// Looks for an entry of the key that `may_update` accepts and updates it in place with
// `update`; otherwise overwrites the replacement victim with `fresh`. Returns the entry
// updated in place, or nullptr after a replacement.
template <class MayUpdate, class Update, class Fresh>
TransEntry* store(uint64_t key, MayUpdate may_update, Update update, Fresh fresh) {
  for (TransEntry* e : tt_entries_of(key)) {
    if (may_update(e)) {
      update(e);
      return e;
    }
  }
  fresh(replacement_victim(tt_bucket(key)), tt_lock_of(key));
  return nullptr;
}

}  // namespace

// Rounds the request down to a power of two, so 100 becomes 64 MB, and takes zero or negative
// sizes as 1 MB. The count is capped at 2^32 entries.
uint64_t tt_entries_for(int megabytes) {
  uint64_t mb = std::bit_floor(static_cast<uint64_t>(std::max(megabytes, 1)));
  return std::min<uint64_t>((mb << 20) / sizeof(TransEntry), uint64_t{1} << 32);
}

// Returns the size in force afterwards, which is the old one when the request is refused, or 0 if
// there was no table yet. The new block is obtained before the old one is freed, so both exist for
// a moment.
int tt_allocate(int megabytes) {
  uint64_t entries = tt_entries_for(megabytes);
  const uint64_t bytes = entries * sizeof(TransEntry);
  // A 32-bit address space (WebAssembly) cannot hold the largest tables: their size would
  // wrap round to a small block, so they are refused like an allocation that failed.
  if (bytes > std::numeric_limits<std::size_t>::max()) return tt_megabytes;
  auto* table = static_cast<TransEntry*>(large_table_allocate(static_cast<std::size_t>(bytes)));
  if (table == nullptr) return tt_megabytes;  // keep the old table
  large_table_free(tt_table);
  tt_table = table;
  tt_entries = entries;
  // Subtracting the bucket size instead of 1 keeps the low bits of the mask clear, so a masked key
  // lands on the first entry of a bucket. This relies on both counts being powers of two.
  tt_mask = entries - TT_BUCKET_ENTRIES;
  tt_megabytes = static_cast<int>((entries * sizeof(TransEntry)) >> 20);
  // Must follow the assignments above, since the clearing reads the new pointer and entry count.
  tt_clear();
  return tt_megabytes;
}

void tt_clear() {
  if (tt_table != nullptr) std::memset(static_cast<void*>(tt_table), 0, tt_entries * sizeof(TransEntry));
  std::memset(static_cast<void*>(pv_table), 0, sizeof(pv_table));
  tt_age = 0;
}

// Gives the fill in thousandths, rounded down, from the first entries of the table; entries left
// from earlier ages are not counted.
int tt_hashfull() {
  if (tt_table == nullptr) return 0;
  // The smallest table has far more entries than the sample; the bound is for safety only.
  const int sample = static_cast<int>(std::min<uint64_t>(TT_FILL_SAMPLE, tt_entries));
  int used = 0;
  for (int i = 0; i < sample; ++i) {
    const TransEntry& e = tt_table[i];
    // A cleared or wiped entry has no flags, whatever its age byte says.
    used += tt_load(e.flags) != NO_FLAGS && tt_load(e.age) == static_cast<uint8_t>(tt_age);
  }
  return used * 1000 / sample;
}

// An entry marked exact is never altered here, as its two bounds belong together. Otherwise the
// new bound must be at least as deep as the stored lower one: over a depth of 6, a store at 6
// updates in place and one at 5 goes to a victim. Clearing TT_ALL_LOWER marks the bound as an
// ordinary one, which tt_store_all_lower will then not replace in place.
void tt_store_lower(uint64_t key, uint32_t move, int depth, int value) {
  store(
      key,
      [&](TransEntry* e) {
        return !(tt_load(e->flags) & TT_EXACT) && depth >= tt_load(e->lower_depth);
      },
      [&](TransEntry* e) {
        write_lower(e, (tt_load(e->flags) & ~TT_ALL_LOWER) | TT_LOWER, depth, value, move);
      },
      [&](TransEntry* e, uint32_t lock) { write_entry(e, lock, TT_LOWER, depth, value, 0, 0, move); });
}

void tt_store_upper(uint64_t key, int depth, int value) {
  store(
      key,
      [&](TransEntry* e) {
        return !(tt_load(e->flags) & TT_EXACT) && depth >= tt_load(e->upper_depth);
      },
      [&](TransEntry* e) {
        write_upper(e, (tt_load(e->flags) & ~TT_CUT_UPPER) | TT_UPPER, depth, value);
      },
      [&](TransEntry* e, uint32_t lock) { write_entry(e, lock, TT_UPPER, 0, 0, depth, value, 0); });
}

// Updates in place only where there is no lower bound yet or where the present one carries
// TT_ALL_LOWER too, so an ordinary lower bound is not overwritten by this weaker claim to the
// slot.
void tt_store_all_lower(const Position* pos, uint32_t move, int depth, int value) {
  store(
      pos->state->key,
      [&](TransEntry* e) {
        return (tt_load(e->lower_depth) == 0 || (tt_load(e->flags) & TT_ALL_LOWER)) &&
               depth >= tt_load(e->lower_depth);
      },
      [&](TransEntry* e) {
        write_lower(e, tt_load(e->flags) | TT_LOWER | TT_ALL_LOWER, depth, value, move);
      },
      [&](TransEntry* e, uint32_t lock) {
        write_entry(e, lock, TT_LOWER | TT_ALL_LOWER, depth, value, 0, 0, move);
      });
}

// Mirrors tt_store_all_lower for the upper bound, with TT_CUT_UPPER as the mark; a fresh entry
// gets no move.
void tt_store_cut_upper(const Position* pos, int depth, int value) {
  store(
      pos->state->key,
      [&](TransEntry* e) {
        return (tt_load(e->upper_depth) == 0 || (tt_load(e->flags) & TT_CUT_UPPER)) &&
               depth >= tt_load(e->upper_depth);
      },
      [&](TransEntry* e) {
        write_upper(e, tt_load(e->flags) | TT_UPPER | TT_CUT_UPPER, depth, value);
      },
      [&](TransEntry* e, uint32_t lock) {
        write_entry(e, lock, TT_UPPER | TT_CUT_UPPER, 0, 0, depth, value, 0);
      });
}

void tt_store_exact(const Position* pos, uint32_t move, int depth, int value) {
  pv_store(pos, move, depth, value);
  uint64_t key = pos->state->key;
  auto max_depth = [](const TransEntry* e) {
    return std::max(tt_load(e->lower_depth), tt_load(e->upper_depth));
  };
  // Both stored depths must be no greater than the new one: an entry with lower depth 8 and upper
  // depth 3 refuses an exact result at depth 7, which would otherwise destroy the deeper bound.
  const TransEntry* updated = store(
      key, [&](TransEntry* e) { return max_depth(e) <= depth; },
      [&](TransEntry* e) { write_entry(e, tt_load(e->lock), TT_EXACT, depth, value, depth, value, move); },
      [&](TransEntry* e, uint32_t lock) {
        write_entry(e, lock, TT_EXACT, depth, value, depth, value, move);
      });
  // After a replacement there is nothing to wipe, because each entry of the key had refused for
  // being deeper.
  if (updated == nullptr) return;
  // Later entries of the same key that are no deeper are now redundant: wipe them and make
  // them the preferred victims of later stores.
  for (TransEntry* e : tt_entries_of(key)) {
    // Entries before the updated one need no check: store takes the first that accepts, so those
    // were deeper.
    if (e > updated && max_depth(e) <= depth) {
      write_entry(e, 0, NO_FLAGS, 0, 0, 0, 0, 0);
      tt_store_field(e->unused, uint16_t{0});
      // An age 128 away scores 33024 in replacement_score, above whatever the current age holds.
      tt_store_field(e->age, static_cast<uint8_t>(tt_age + 128));
    }
  }
}

// Unlike the main table, a matching key is overwritten whatever its depth, so the bucket keeps a
// single, latest result per position.
void pv_store(const Position* pos, uint32_t move, int depth, int value) {
  uint64_t key = pos->state->key;
  PvEntry* bucket = pv_table + (key & (PV_TABLE_SIZE - PV_BUCKET_ENTRIES));
  auto write = [&](PvEntry* e) {
    tt_store_field(e->key, key);
    tt_store_field(e->depth, static_cast<uint8_t>(depth));
    tt_store_field(e->value, static_cast<int32_t>(value));
    tt_store_field(e->move, static_cast<uint16_t>(move & MOVE_MASK));
    tt_store_field(e->age, static_cast<uint8_t>(tt_age));
  };
  for (int i = 0; i < PV_BUCKET_ENTRIES; ++i) {
    if (tt_load(bucket[i].key) == key) {
      write(bucket + i);
      return;
    }
  }
  PvEntry* victim = bucket;
  int best = -1;
  for (int i = 0; i < PV_BUCKET_ENTRIES; ++i) {
    int score = ((tt_load(bucket[i].age) - static_cast<int>(tt_age)) & 255) * 256 + 256 -
                tt_load(bucket[i].depth);
    if (score > best) {
      best = score;
      victim = bucket + i;
    }
  }
  write(victim);
}

// The result points into the live table, so a later pv_store may change what it shows; copy the
// fields if they must last.
const PvEntry* pv_find(uint64_t key) {
  const PvEntry* bucket = pv_table + (key & (PV_TABLE_SIZE - PV_BUCKET_ENTRIES));
  for (int i = 0; i < PV_BUCKET_ENTRIES; ++i)
    if (tt_load(bucket[i].key) == key) return bucket + i;
  return nullptr;
}

}  // namespace tarvelo
