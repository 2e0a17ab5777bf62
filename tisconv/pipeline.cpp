// SPDX-License-Identifier: MIT
#include "tisconv/pipeline.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <sched.h>

namespace tisconv {
namespace {

// Room in front of each block for the start of a character the previous read cut (at
// most 3 bytes); the read itself goes to a whole cache line, as a read into memory off
// that alignment copies several times slower.
constexpr std::size_t kCarry = 64;

// How many bytes at the end of data[0..n) begin a UTF-8 character that goes on past n:
// from a lead byte among the last three whose sequence is longer than what is left.
std::size_t CarryLength(const std::uint8_t* data, std::size_t n) {
  for (std::size_t p = n; p-- > 0 && n - p <= 3;) {
    const std::uint8_t c = data[p];
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 1;
    return p + length > n ? n - p : 0;
  }
  return 0;
}

// Waits up to a few tens of microseconds, without sleeping, for `ready`: a thread put
// to sleep and woken for every block waits far longer for the scheduler on a busy
// machine than the block takes. Returns whether it came.
template <class Ready>
bool SpinFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  do {
    for (int k = 0; k < 64; ++k) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  } while (std::chrono::steady_clock::now() < until);
  return ready();
}

}  // namespace

struct Pipeline::Slot {
  Slot(std::size_t block, std::size_t capacity) : in(kCarry + block), out(capacity) {}
  PageBuffer in, out;
  std::size_t begin = 0, end = 0;  // the block is in[begin..end)
  std::uint64_t offset = 0;        // stream offset of in[begin]
  std::atomic<bool> converted{false};  // set under the mutex once workers run
  std::size_t produced = 0;
  Replacements replaced;
  bool thai = false;
  bool invalid = false;
  std::uint64_t invalid_offset = 0;
};

unsigned Pipeline::Workers() {
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return cores > 4 ? 3 : cores > 1 ? static_cast<unsigned>(cores - 1) : 0;
}

Pipeline::Pipeline(Form from, Form to, std::size_t block, unsigned workers, Kernel kernel)
    : from_(from), to_(to), block_(block), workers_wanted_(workers), kernel_(kernel) {}

Pipeline::~Pipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stopping_seen_ = true;
  }
  work_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void Pipeline::Convert(Converter& converter, Slot& slot) {
  converter.Restart(slot.offset);
  slot.produced = converter.Convert(slot.in.data() + slot.begin, slot.end - slot.begin, slot.out.data());
  converter.Finish();  // a block holds whole characters: one cut here is ill-formed
  slot.replaced = converter.replaced();
  slot.thai = converter.thaiSeen();
  slot.invalid = converter.invalid();
  slot.invalid_offset = converter.invalidOffset();
}

void Pipeline::Work() {
  Converter converter(from_, to_, kernel_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty() && !stopping_) {
      lock.unlock();
      SpinFor([this] { return queued_.load(std::memory_order_acquire) > 0 || stopping_seen_.load(); });
      lock.lock();
    }
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Slot* slot = queue_.front();
    queue_.erase(queue_.begin());
    queued_.store(queue_.size(), std::memory_order_release);
    lock.unlock();
    Convert(converter, *slot);
    lock.lock();
    slot->converted = true;
    done_.notify_one();
  }
}

void Pipeline::StartWorkers() {
  // A ring deep enough that the reader runs ahead of every worker.
  // The one slot so far holds the second block just read: it goes where that block's
  // place is in the larger ring.
  const std::size_t capacity = Converter::OutputCapacity(from_, to_, kCarry + block_);
  slots_.insert(slots_.begin(), std::make_unique<Slot>(block_, capacity));
  while (slots_.size() < workers_wanted_ + 2) slots_.push_back(std::make_unique<Slot>(block_, capacity));
  for (unsigned k = 0; k < workers_wanted_; ++k) workers_.emplace_back([this] { Work(); });
}

StreamResult Pipeline::Run(const Read& read, const Write& write) {
  if (slots_.empty()) {
    slots_.push_back(std::make_unique<Slot>(block_, Converter::OutputCapacity(from_, to_, kCarry + block_)));
    own_ = std::make_unique<Converter>(from_, to_, kernel_);
  }
  StreamResult result;
  std::uint8_t carry[4];
  std::size_t carried = 0;
  std::size_t next_read = 0, next_write = 0;  // blocks of this stream
  bool end = false, short_read = false;
  std::exception_ptr failure;
  auto converted = [this](Slot& slot) {
    if (SpinFor([&slot] { return slot.converted.load(std::memory_order_acquire); })) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&slot] { return slot.converted.load(); });
  };
  try {
    for (;;) {
      while (next_write < next_read) {
        Slot& slot = SlotAt(next_write);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!slot.converted) break;
        }
        ++next_write;
        if (result.invalid) continue;
        if (slot.invalid) {
          result.invalid = true;
          result.invalid_offset = slot.invalid_offset;
          end = true;
          continue;
        }
        write(slot.out.data(), slot.produced);
        if (slot.replaced.count > 0) {
          if (result.replaced.count == 0) result.replaced.first = slot.replaced.first;
          result.replaced.count += slot.replaced.count;
        }
        result.thai_seen |= slot.thai;
      }
      // After a short read (a pipe or a terminal), everything read so far is written
      // before the next read waits for more: output keeps up with input as it comes.
      if (!end && next_read - next_write < slots_.size() && !(short_read && next_write < next_read)) {
        Slot* read_into = &SlotAt(next_read);
        const std::size_t got = read(read_into->in.data() + kCarry, block_);
        if (got == 0) {
          end = true;
          continue;
        }
        short_read = got < block_;
        // A stream of more than one read is worth the threads.
        if (next_read == 1 && workers_.empty() && workers_wanted_ > 0) StartWorkers();
        Slot& slot = *read_into;
        std::memcpy(slot.in.data() + kCarry - carried, carry, carried);
        slot.begin = kCarry - carried;
        slot.end = kCarry + got;
        slot.offset = result.length - carried;
        result.length += got;
        carried = from_ == Form::Utf8 ? CarryLength(slot.in.data() + slot.begin, slot.end - slot.begin) : 0;
        slot.end -= carried;
        std::memcpy(carry, slot.in.data() + slot.end, carried);
        ++next_read;
        if (workers_.empty()) {
          Convert(*own_, slot);
          slot.converted = true;
        } else {
          std::lock_guard<std::mutex> lock(mutex_);
          slot.converted = false;
          queue_.push_back(&slot);
          queued_.store(queue_.size(), std::memory_order_release);
          work_.notify_one();
        }
        continue;
      }
      if (next_write == next_read) break;
      converted(SlotAt(next_write));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No block may be in a worker's hands once Run returns.
  for (; next_write < next_read; ++next_write) converted(SlotAt(next_write));
  if (failure) std::rethrow_exception(failure);
  if (!result.invalid && carried > 0) {  // the stream ends inside a character
    result.invalid = true;
    result.invalid_offset = result.length - carried;
  }
  return result;
}

}  // namespace tisconv
