// A block of queries answered in order, the engine's work shared among threads when the block
// is large: how telmaro-lookup keeps pace with a long list without holding more than a few
// megabytes of answers, however large each answer is.
#pragma once

#include "lookup/AnswerLines.h"
#include "lookup/QueryLines.h"

#include <functional>
#include <span>
#include <string_view>

namespace telmaro {
class AddressIndex;
}

namespace telmaro::lookup {

// How many threads share the engine's work: the processors there are, at most 8, at least 1.
int answerThreads();

// Resolves each of queries (a query too long answers None unread) and hands its answer line to
// deliver, in the queries' order, on the calling thread. With threads > 1 and enough queries,
// threads resolve and format ahead of deliver, stopping while more than a few megabytes of lines
// wait for it. Stops as soon as deliver returns false; returns whether every line was delivered.
// asciiNumbers as AnswerLines takes it.
bool answerBlock(const AddressIndex& index, AnswerLines::Form form, bool asciiNumbers, std::span<const Query> queries,
                 int threads, const std::function<bool(std::string_view line)>& deliver);

}  // namespace telmaro::lookup
