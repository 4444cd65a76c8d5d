// The block's queries claimed a few at a time by the threads, their lines handed on in order.
#include "lookup/AnswerBlock.h"

#include "address/AddressIndex.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace telmaro::lookup {
namespace {

// Queries a thread claims at once: enough to make the claim's cost small beside their work.
constexpr std::size_t kClaim = 16;
// Fewer queries than this are answered on the calling thread.
constexpr std::size_t kShareFrom = 4 * kClaim;
// Threads claim no more while this much of their lines waits for deliver.
constexpr std::size_t kMaxWaitingBytes = 4 * 1024 * 1024;

AddressAnswer answerOf(const AddressIndex& index, const Query& query) {
  return query.tooLong ? AddressAnswer{} : index.resolve(query.text);
}

}  // namespace

int answerThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

bool answerBlock(const AddressIndex& index, AnswerLines::Form form, bool asciiNumbers, std::span<const Query> queries,
                 int threads, const std::function<bool(std::string_view line)>& deliver) {
  if (threads <= 1 || queries.size() < kShareFrom) {
    AnswerLines lines(form, asciiNumbers);
    std::string line;
    for (const Query& query : queries) {
      line.clear();
      lines.append(line, query.text, answerOf(index, query));
      if (!deliver(line)) return false;
    }
    return true;
  }

  // One slot for each claim of kClaim queries: the lines of its queries, once they are ready.
  struct Slot {
    std::string lines;
    bool ready = false;
  };
  std::vector<Slot> claims((queries.size() + kClaim - 1) / kClaim);
  std::mutex mutex;
  std::condition_variable readyChanged, roomChanged;
  std::size_t nextSlot = 0, waitingBytes = 0;
  bool stop = false;

  const auto work = [&] {
    AnswerLines lines(form, asciiNumbers);
    for (;;) {
      std::size_t slot;
      {
        std::unique_lock lock(mutex);
        roomChanged.wait(lock, [&] { return stop || waitingBytes < kMaxWaitingBytes; });
        if (stop || nextSlot == claims.size()) return;
        slot = nextSlot++;
      }
      std::string text;
      const std::size_t end = std::min(queries.size(), (slot + 1) * kClaim);
      for (std::size_t i = slot * kClaim; i < end; ++i) lines.append(text, queries[i].text, answerOf(index, queries[i]));
      {
        std::lock_guard lock(mutex);
        waitingBytes += text.size();
        claims[slot].lines = std::move(text);
        claims[slot].ready = true;
      }
      readyChanged.notify_one();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t count = std::min<std::size_t>(std::size_t(threads), claims.size());
  for (std::size_t t = 0; t < count; ++t) workers.emplace_back(work);

  // A slot is claimed before any after it, and its thread claims nothing while it works on
  // it, so the slot waited for here is always on its way.
  bool delivered = true;
  for (std::size_t slot = 0; slot < claims.size() && delivered; ++slot) {
    std::string text;
    {
      std::unique_lock lock(mutex);
      readyChanged.wait(lock, [&] { return claims[slot].ready; });
      text = std::move(claims[slot].lines);
      waitingBytes -= text.size();
    }
    roomChanged.notify_all();
    // Each line on its own, so that deliver may stop between any two.
    for (std::size_t from = 0; from < text.size() && delivered;) {
      const std::size_t end = text.find('\n', from) + 1;
      delivered = deliver(std::string_view(text).substr(from, end - from));
      from = end;
    }
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  roomChanged.notify_all();
  for (std::thread& worker : workers) worker.join();
  return delivered;
}

}  // namespace telmaro::lookup
