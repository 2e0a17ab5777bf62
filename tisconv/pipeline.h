// SPDX-License-Identifier: MIT
// Converts input streams block by block, on more than one thread once a stream takes
// more than one read. A stream read in order (Run): the calling thread reads blocks
// and writes the converted blocks in their order, while worker threads convert them.
// A stream that can be read at any offset (RunAt, a regular file): each worker reads
// and converts its own blocks into buffers small enough to stay in its core's cache,
// so that the copies out of the page cache run side by side, and the calling thread
// writes them in their order. The result is the one converter's result on the whole
// stream; memory stays fixed (a ring of blocks).
// UTF-8 input is cut at character boundaries: the bytes of a character that a block ends
// in the middle of go to the front of the next block.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tisconv/converter.h"

namespace tisconv {

// Memory on its own pages, left uninitialised: a read into memory off that alignment
// copies several times slower.
class PageBuffer {
 public:
  explicit PageBuffer(std::size_t size)
      : data_(static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{4096}))) {}
  ~PageBuffer() { ::operator delete(data_, std::align_val_t{4096}); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  std::uint8_t* data() { return data_; }

 private:
  std::uint8_t* data_;
};

struct StreamResult {
  Replacements replaced;
  bool thai_seen = false;
  bool invalid = false;            // ill-formed UTF-8; nothing from its block on was written
  std::uint64_t invalid_offset = 0;
  std::uint64_t length = 0;        // bytes read
  // RunAt only: the input changed while it was read (it ended before a block that an
  // earlier read had seen, or two reads disagreed on where a character starts); nothing
  // from that block on was written.
  bool changed = false;
  // RunAt only: the blocks the writing thread read and converted itself, as their
  // worker had not brought them within the writer's patience.
  std::uint64_t taken_over = 0;
};

class Pipeline {
 public:
  // Reads at most n bytes into data; returns how many, 0 at the end of the stream.
  // May throw, which ends the run.
  using Read = std::function<std::size_t(std::uint8_t* data, std::size_t n)>;
  // Writes all n bytes; may throw, which ends the run.
  using Write = std::function<void(const std::uint8_t* data, std::size_t n)>;

  // `block` bytes are read at a time; `workers` is the most threads that convert
  // (0: the calling thread converts).
  Pipeline(Form from, Form to, std::size_t block, unsigned workers, Kernel kernel = BestKernel());
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Converts one whole stream. A throw from read or write comes out of Run once no
  // worker uses a block any more.
  StreamResult Run(const Read& read, const Write& write);

  // Reads at most n bytes at `offset` of the stream into data; returns how many, fewer
  // only at the end of the stream. Called from several threads at once. May throw,
  // which ends the run once the blocks before are written.
  using ReadAt = std::function<std::size_t(std::uint8_t* data, std::size_t n, std::uint64_t offset)>;

  // Converts one whole stream, reading `block` bytes (at least 8) at a time at offsets
  // from 0 on, on `workers` threads side by side (0: on the calling thread, in turn).
  // The calling thread writes. A throw from read or write comes out once every worker
  // has stopped.
  StreamResult RunAt(const ReadAt& read, const Write& write, std::size_t block, unsigned workers);

  // The workers worth running on the cores this process may use: the reading thread
  // keeps one, and three keep up with the reads.
  static unsigned Workers();
  // The same for RunAt, where each worker reads its own blocks: the writing thread
  // keeps one core, and the rest read and convert, up to eight.
  static unsigned WorkersAt();

  // How long RunAt's writer waits for a block before it reads and converts it itself:
  // 50 µs unless set, about what a block takes. A worker the scheduler sets aside on a
  // busy machine stays away for a time slice of milliseconds; stepping in sooner costs
  // at most a block read and converted twice.
  void SetWriterPatience(std::chrono::microseconds patience) { writer_patience_ = patience; }

 private:
  struct Slot;
  struct Queue;
  struct BlockAt;
  struct AtRun;
  Slot& SlotAt(std::size_t k) { return *slots_[k % slots_.size()]; }
  void FillAt(AtRun& run, BlockAt& slot, std::uint64_t k, Converter& converter);
  void WorkAt(AtRun& run, unsigned worker);
  void Convert(Converter& converter, Slot& slot);
  void Work();
  void StartWorkers();

  Form from_, to_;
  std::size_t block_;
  unsigned workers_wanted_;
  Kernel kernel_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::unique_ptr<Converter> own_;  // the calling thread's, before the workers start
  std::vector<std::thread> workers_;
  std::vector<std::unique_ptr<BlockAt>> at_blocks_;  // RunAt's: kBlocksPerWorker for each worker
  std::size_t at_block_ = 0;                        // the block size they were made for
  std::chrono::microseconds writer_patience_{50};

  std::unique_ptr<Queue> queue_;  // Run's handover of blocks to the workers
  std::uint32_t blocks_ = 0;      // Run's blocks read over the pipeline's life
  bool started_ = false;          // the workers were started (or tried)
};

}  // namespace tisconv
