// SPDX-License-Identifier: MIT
#include "tisconv/pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <climits>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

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
constexpr std::chrono::microseconds kSpin{50};
template <class Ready>
bool SpinFor(Ready ready, std::chrono::microseconds spin = kSpin) {
  const auto until = std::chrono::steady_clock::now() + spin;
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

// RunAt: the blocks each worker may have converted ahead of the writer (more than one,
// so that a worker the writer waits for holds up the others less), and the most workers.
constexpr std::size_t kBlocksPerWorker = 4;
constexpr unsigned kMostWorkersAt = 8;

// A 32-bit value that threads wait on: spinning first, then asleep in the kernel; a
// change wakes the sleepers only when there are some, so that the usual handover,
// where the waiter is still spinning, costs no system call.
class Gate {
 public:
  void Set(std::uint32_t value) {
    value_.store(value);
    if (sleepers_.load() > 0) Wake();
  }
  std::uint32_t Load() const { return value_.load(); }
  bool Change(std::uint32_t from, std::uint32_t to) {
    if (!value_.compare_exchange_strong(from, to)) return false;
    if (sleepers_.load() > 0) Wake();
    return true;
  }
  // Waits until ok(value) holds, or (with `patience`) until that much time has passed;
  // returns the value last seen.
  template <class Ok>
  std::uint32_t Await(Ok ok, std::chrono::microseconds patience = std::chrono::microseconds::max()) {
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t seen = value_.load();
    if (ok(seen) || SpinFor([&] { return ok(seen = value_.load()); }, std::min(patience, kSpin))) return seen;
    sleepers_.fetch_add(1);
    while (!ok(seen = value_.load())) {
      if (patience == std::chrono::microseconds::max()) {
        Sleep(seen, nullptr);
        continue;
      }
      const auto left = start + patience - std::chrono::steady_clock::now();
      if (left <= left.zero()) break;
      const timespec timeout{0, static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count())};
      Sleep(seen, &timeout);
    }
    sleepers_.fetch_sub(1);
    return seen;
  }

 private:
  void Wake() {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }
  void Sleep(std::uint32_t seen, const timespec* timeout) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value_), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
  }
  std::atomic<std::uint32_t> value_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free);

// A block buffer's state in RunAt.
constexpr std::uint32_t kFree = 0, kBusy = 1, kStopped = 2;
// A place of RunAt's ring holds the number of the block that was last put there (its
// low 22 bits, plus one), how far it is (2 bits) and the buffer that holds it (8 bits).
enum : std::uint32_t {
  kClaimed = 1,    // a worker reads and converts it
  kPublished = 2,  // converted, for the writer
  kTaken = 3,      // the writer does it itself
};
constexpr std::uint32_t RingMark(std::uint64_t k, std::uint32_t stage, std::size_t buffer) {
  return static_cast<std::uint32_t>((k + 1) & 0x3FFFFF) << 10 | stage << 8 | static_cast<std::uint32_t>(buffer);
}
constexpr std::uint32_t RingBlock(std::uint32_t mark) { return mark >> 10; }
constexpr std::uint32_t RingStage(std::uint32_t mark) { return mark >> 8 & 3; }
constexpr std::uint32_t RingBuffer(std::uint32_t mark) { return mark & 0xFF; }
// The workers' buffers, and the writer's own one after them.
constexpr std::size_t kMostBuffersAt = 256;
static_assert(kMostWorkersAt * kBlocksPerWorker < kMostBuffersAt);

}  // namespace

// A worker's block buffer in RunAt.
struct Pipeline::BlockAt {
  BlockAt(std::size_t block, std::size_t capacity) : in(kCarry + block) {
    if (capacity > 0) out = std::make_unique<PageBuffer>(capacity);
  }
  Gate state;                       // kFree, kBusy (read or waiting for the writer), kStopped
  PageBuffer in;
  std::unique_ptr<PageBuffer> out;  // none where the block is converted in place
  std::exception_ptr failure;       // from the read
  bool last = false;                // the stream ends in this block
  bool changed = false;             // the stream ended before this block's first byte
  bool cut_at_end = false;          // the stream ends inside a character that starts at `end`
  std::uint64_t begin = 0, end = 0; // stream offsets of the block's first byte and of the byte past it
  std::uint64_t stream_end = 0;     // with `last`: the length of the stream
  const std::uint8_t* result = nullptr;
  std::size_t produced = 0;
  Replacements replaced;
  bool thai = false;
  bool invalid = false;
  std::uint64_t invalid_offset = 0;
};

// One RunAt. Each worker takes the next block number, notes in the ring at the block's
// place that it has it, reads and converts the block into one of its own buffers and
// puts the buffer's number there; the writer takes the blocks from the ring in order
// and frees their buffers. A block is taken only with a free buffer, so at most as many
// blocks as buffers wait at once, and a place of the ring is never put to use again
// before the writer took its block. A block the writer has waited too long for, it
// reads and converts itself into a buffer of its own, taking it from its worker (who
// then drops its copy) or from the block numbers no worker took yet: a worker held up
// by the scheduler then holds up the output no longer than a block takes.
struct Pipeline::AtRun {
  const ReadAt& read;
  std::size_t block;
  unsigned workers;
  std::vector<Gate> ring;
  std::atomic<std::uint64_t> next{0};  // the next block to take
  std::atomic<bool> ended{false};      // some block ended the stream: take no more
};

// Run's blocks: the reading thread numbers the blocks it reads 0, 1, 2, ... over the
// pipeline's life (every stream goes on from where the last one ended) and puts block k
// in slot k mod the ring's size, marking the slot "read" with k + 1; a worker takes the
// next number, waits at that slot for the block, converts it and marks the slot
// "converted" with k + 1; the reading thread writes the blocks in order as those marks
// come. Each gate has one waiter, so a mark wakes only the thread that waits for it. A
// slot is read into again only after its block was written, so the ring bounds the
// blocks in flight.
struct Pipeline::Queue {
  std::atomic<std::uint32_t> taken{0};  // the next block number for a worker
};
constexpr std::uint32_t kStopping = 0x80000000u;  // added to every "read" mark at the end

struct Pipeline::Slot {
  Slot(std::size_t block, std::size_t capacity) : in(kCarry + block), out(capacity) {}
  PageBuffer in, out;
  std::size_t begin = 0, end = 0;  // the block is in[begin..end)
  std::uint64_t offset = 0;        // stream offset of in[begin]
  Gate read;                       // the number of the block last read into it, plus one
  Gate converted;                  // the number of the block last converted here, plus one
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

unsigned Pipeline::WorkersAt() {
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return cores > 1 ? std::min(kMostWorkersAt, static_cast<unsigned>(cores - 1)) : 0;
}

Pipeline::Pipeline(Form from, Form to, std::size_t block, unsigned workers, Kernel kernel)
    : from_(from), to_(to), block_(block), workers_wanted_(workers), kernel_(kernel),
      queue_(std::make_unique<Queue>()) {}

Pipeline::~Pipeline() {
  for (auto& slot : slots_) slot->read.Set(slot->read.Load() | kStopping);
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
  for (;;) {
    const std::uint32_t k = queue_->taken.fetch_add(1);
    Slot& slot = SlotAt(k);
    const std::uint32_t seen = slot.read.Await([k](std::uint32_t read) { return read == k + 1 || (read & kStopping); });
    if (seen != k + 1) return;  // stopping, and this block never came
    Convert(converter, slot);
    slot.converted.Set(k + 1);
  }
}

void Pipeline::StartWorkers() {
  // A ring deep enough that the reader runs ahead of every worker. The one slot so far
  // holds the block just read (number blocks_, not yet counted): it goes to that
  // block's place in the larger ring.
  const std::size_t capacity = Converter::OutputCapacity(from_, to_, kCarry + block_);
  std::unique_ptr<Slot> just_read = std::move(slots_.front());
  slots_.clear();
  const std::size_t size = workers_wanted_ + 2;
  for (std::size_t k = 0; k < size; ++k)
    slots_.push_back(k == blocks_ % size ? std::move(just_read) : std::make_unique<Slot>(block_, capacity));
  // The workers take numbers from the block just read on.
  queue_->taken.store(blocks_);
  for (unsigned k = 0; k < workers_wanted_; ++k) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // no more threads: the ones started share the work, or the reading thread does it all
    }
  }
}

StreamResult Pipeline::Run(const Read& read, const Write& write) {
  if (slots_.empty()) {
    slots_.push_back(std::make_unique<Slot>(block_, Converter::OutputCapacity(from_, to_, kCarry + block_)));
    own_ = std::make_unique<Converter>(from_, to_, kernel_);
  }
  StreamResult result;
  std::uint8_t carry[4];
  std::size_t carried = 0;
  // Blocks of the pipeline's life: the next to read, the next to write, this stream's first.
  std::uint32_t& next_read = blocks_;
  std::uint32_t next_write = blocks_;
  const std::uint32_t first = blocks_;
  bool end = false, short_read = false;
  std::exception_ptr failure;
  auto converted = [](Slot& slot, std::uint32_t k) {
    slot.converted.Await([k](std::uint32_t mark) { return mark == k + 1; });
  };
  try {
    for (;;) {
      while (next_write < next_read) {
        Slot& slot = SlotAt(next_write);
        if (slot.converted.Load() != next_write + 1) break;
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
        if (next_read == first + 1 && workers_.empty() && workers_wanted_ > 0 && !started_) {
          started_ = true;
          StartWorkers();
          read_into = &SlotAt(next_read);  // the same slot, at its place in the ring
        }
        Slot& slot = *read_into;
        std::memcpy(slot.in.data() + kCarry - carried, carry, carried);
        slot.begin = kCarry - carried;
        slot.end = kCarry + got;
        slot.offset = result.length - carried;
        result.length += got;
        carried = from_ == Form::Utf8 ? CarryLength(slot.in.data() + slot.begin, slot.end - slot.begin) : 0;
        slot.end -= carried;
        std::memcpy(carry, slot.in.data() + slot.end, carried);
        const std::uint32_t k = next_read++;
        if (workers_.empty()) {
          Convert(*own_, slot);
          slot.converted.Set(k + 1);
        } else {
          slot.read.Set(k + 1);
        }
        continue;
      }
      if (next_write == next_read) break;
      converted(SlotAt(next_write), next_write);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No block may be in a worker's hands once Run returns.
  for (; next_write < next_read; ++next_write) converted(SlotAt(next_write), next_write);
  if (failure) std::rethrow_exception(failure);
  if (!result.invalid && carried > 0) {  // the stream ends inside a character
    result.invalid = true;
    result.invalid_offset = result.length - carried;
  }
  return result;
}

// Block k of the stream is bytes [k * block, (k + 1) * block); for UTF-8 input its
// start and end move back to the start of the character they fall inside (the same
// rule as Run's, so both cut a stream alike), which takes the three bytes before the
// block.
void Pipeline::FillAt(AtRun& run, BlockAt& slot, std::uint64_t k, Converter& converter) {
  const bool utf8 = from_ == Form::Utf8;
  const std::size_t look = utf8 && k > 0 ? 3 : 0;
  const std::uint64_t at = k * run.block;
  std::uint8_t* const nominal = slot.in.data() + kCarry;
  slot.failure = nullptr;
  slot.changed = slot.cut_at_end = slot.invalid = false;
  slot.produced = 0;
  slot.replaced = Replacements{};
  slot.thai = false;
  std::size_t got = 0;
  const std::size_t want = run.block + look;
  try {
    while (got < want) {
      const std::size_t n = run.read(nominal - look + got, want - got, at - look + got);
      if (n == 0) break;
      got += n;
    }
  } catch (...) {
    slot.failure = std::current_exception();
    slot.last = true;
    return;
  }
  slot.last = got < want;
  slot.stream_end = at - look + got;
  if (got < look) {  // the block before reached this far
    slot.changed = true;
    return;
  }
  const std::size_t carried = look > 0 ? CarryLength(nominal - look, look) : 0;
  std::uint8_t* const begin = nominal - carried;
  const std::size_t length = got - look + carried;
  const std::size_t cut = utf8 ? CarryLength(begin, length) : 0;
  slot.begin = at - carried;
  slot.end = slot.begin + length - cut;
  slot.cut_at_end = slot.last && cut > 0;
  std::uint8_t* const out = slot.out ? slot.out->data() : begin;
  converter.Restart(slot.begin);
  slot.produced = converter.Convert(begin, length - cut, out);
  converter.Finish();
  slot.result = out;
  slot.replaced = converter.replaced();
  slot.thai = converter.thaiSeen();
  slot.invalid = converter.invalid();
  slot.invalid_offset = converter.invalidOffset();
}

void Pipeline::WorkAt(AtRun& run, unsigned worker) {
  Converter converter(from_, to_, kernel_);
  for (std::size_t turn = 0;; turn = (turn + 1) % kBlocksPerWorker) {
    const std::size_t buffer = worker * kBlocksPerWorker + turn;
    BlockAt& slot = *at_blocks_[buffer];
    slot.state.Await([](std::uint32_t state) { return state != kBusy; });
    if (!slot.state.Change(kFree, kBusy) || run.ended.load()) return;
    const std::uint64_t k = run.next.fetch_add(1);
    Gate& place = run.ring[k % run.ring.size()];
    place.Set(RingMark(k, kClaimed, buffer));
    FillAt(run, slot, k, converter);
    if (slot.last) run.ended.store(true);
    if (!place.Change(RingMark(k, kClaimed, buffer), RingMark(k, kPublished, buffer))) {
      // The writer did this block itself.
      if (!slot.state.Change(kBusy, kFree)) return;
      continue;
    }
    if (slot.last) return;
  }
}

StreamResult Pipeline::RunAt(const ReadAt& read, const Write& write, std::size_t block, unsigned workers) {
  workers = std::min(workers, kMostWorkersAt);
  const std::size_t buffers = workers * kBlocksPerWorker + 1;
  if (at_block_ != block || at_blocks_.size() < buffers) {
    at_blocks_.clear();
    const bool in_place = from_ != Form::Utf8 && to_ != Form::Utf8;
    const std::size_t capacity = in_place ? 0 : Converter::OutputCapacity(from_, to_, kCarry + block);
    for (std::size_t k = 0; k < buffers; ++k) at_blocks_.push_back(std::make_unique<BlockAt>(block, capacity));
    at_block_ = block;
  }
  for (auto& slot : at_blocks_) slot->state.Set(kFree);
  AtRun run{read, block, workers, std::vector<Gate>(std::max<std::size_t>(1, workers * kBlocksPerWorker))};
  std::vector<std::thread> threads;
  auto stop = [&] {
    for (auto& slot : at_blocks_) slot->state.Set(kStopped);
    for (auto& thread : threads) thread.join();
    threads.clear();
  };
  try {
    for (unsigned w = 0; w < workers; ++w) threads.emplace_back([this, &run, w] { WorkAt(run, w); });
  } catch (const std::exception&) {  // no more threads: the calling thread converts
    stop();
    for (auto& slot : at_blocks_) slot->state.Set(kFree);
  }
  const std::size_t own_buffer = workers * kBlocksPerWorker;  // the writer's
  Converter own(from_, to_, kernel_);

  StreamResult result;
  std::uint64_t next_begin = 0;  // where the next block must start: where this one ended
  std::exception_ptr failure;
  try {
    for (std::uint64_t k = 0;; ++k) {
      Gate& place = run.ring[k % run.ring.size()];
      const std::uint32_t number = RingBlock(RingMark(k, 0, 0));
      std::size_t buffer = own_buffer;
      for (;;) {
        const std::uint32_t mark = place.Await(
            [number](std::uint32_t m) { return RingBlock(m) == number && RingStage(m) == kPublished; },
            threads.empty() ? std::chrono::microseconds(0) : writer_patience_);
        if (RingBlock(mark) == number && RingStage(mark) == kPublished) {
          buffer = RingBuffer(mark);
          break;
        }
        // Not there in time: the writer takes the block from its worker, or from the
        // numbers no worker took yet.
        std::uint64_t unclaimed = k;
        if (RingBlock(mark) == number ? place.Change(mark, RingMark(k, kTaken, own_buffer))
                                      : run.next.compare_exchange_strong(unclaimed, k + 1)) {
          FillAt(run, *at_blocks_[own_buffer], k, own);
          if (at_blocks_[own_buffer]->last) run.ended.store(true);
          if (!threads.empty()) ++result.taken_over;
          break;
        }
      }
      BlockAt& slot = *at_blocks_[buffer];
      if (slot.failure) std::rethrow_exception(slot.failure);
      if (slot.changed || slot.begin != next_begin) {
        result.changed = true;
        break;
      }
      if (slot.invalid) {
        result.invalid = true;
        result.invalid_offset = slot.invalid_offset;
        break;
      }
      if (slot.produced > 0) write(slot.result, slot.produced);
      if (slot.replaced.count > 0) {
        if (result.replaced.count == 0) result.replaced.first = slot.replaced.first;
        result.replaced.count += slot.replaced.count;
      }
      result.thai_seen |= slot.thai;
      result.length = next_begin = slot.end;
      if (slot.last) {
        result.length = slot.stream_end;
        if (slot.cut_at_end) {  // the stream ends inside a character
          result.invalid = true;
          result.invalid_offset = slot.end;
        }
        break;
      }
      if (buffer != own_buffer) slot.state.Set(kFree);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  stop();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace tisconv
