// Atomic access to a plain object that several threads share (table entries, cache slots).
// `AtomicRef` is std::atomic_ref where the C++ library has it; the stand-in below, for
// libraries that lack it (emscripten's libc++), offers the few calls the engine makes, with
// the compiler's atomic built-ins, which give the same instructions.
#pragma once

#include <atomic>
#include <version>

namespace tarvelo {

#if defined(__cpp_lib_atomic_ref)

template <class T>
using AtomicRef = std::atomic_ref<T>;

#else

template <class T>
class AtomicRef {
 public:
  static constexpr bool is_always_lock_free = __atomic_always_lock_free(sizeof(T), 0);

  explicit AtomicRef(T& object) : object_(&object) {}

  T load(std::memory_order order = std::memory_order_seq_cst) const {
    return __atomic_load_n(object_, builtin_order(order));
  }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) const {
    __atomic_store_n(object_, value, builtin_order(order));
  }

 private:
  static constexpr int builtin_order(std::memory_order order) {
    switch (order) {
      case std::memory_order_relaxed: return __ATOMIC_RELAXED;
      case std::memory_order_consume: return __ATOMIC_CONSUME;
      case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
      case std::memory_order_release: return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
      default: return __ATOMIC_SEQ_CST;
    }
  }

  T* object_;
};

#endif

}  // namespace tarvelo
