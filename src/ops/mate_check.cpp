#include "ops/mate_check.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "core/errors.h"
#include "engine/run.h"
#include "engine/shared_readings.h"

namespace tolp_internal {

namespace {

// Longest part of a read name a message shows: a name is one line of the
// input, however long.
constexpr size_t kShownNameBytes = 100;

std::string shown_name(const std::string& name) {
  if (name.size() <= kShownNameBytes) return "\"" + name + "\"";
  return "\"" + name.substr(0, kShownNameBytes) + "...\"";
}

std::string record_text(uint64_t record) { return "mates out of step at record " + std::to_string(record); }

FormatError names_disagree(uint64_t index, const std::string& first_name,
                           const std::string& first_path, const std::string& other_name,
                           const std::string& other_path) {
  return FormatError(record_text(index + 1) + ": " + shown_name(first_name) + " in " + first_path +
                         " and " + shown_name(other_name) + " in " + other_path +
                         " (names must agree apart from /1, /2 and the comment)",
                     other_path);
}

// The same fault when both reads come from one interleaved input, whose
// records `ways` apart are mates: the message counts the input's own
// records.
FormatError names_disagree_in_one_input(uint64_t index, size_t ways, size_t slot,
                                        const std::string& first_name,
                                        const std::string& other_name, const std::string& path) {
  const uint64_t first_record = index * ways + 1;
  return FormatError("mates out of step at pair " + std::to_string(index + 1) +
                         " of interleaved " + path + " (records " + std::to_string(first_record) +
                         " and " + std::to_string(first_record + slot) + "): " +
                         shown_name(first_name) + " and " + shown_name(other_name) +
                         " (names must agree apart from /1, /2 and the comment)",
                     path);
}

}  // namespace

std::string_view mate_key(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] == ' ' || name[i] == '\t') {
      name = name.substr(0, i);
      break;
    }
  const size_t n = name.size();
  if (n >= 2 && name[n - 2] == '/' && (name[n - 1] == '1' || name[n - 1] == '2'))
    name.remove_suffix(2);
  return name;
}

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t word_at(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any of the word's bytes is `byte` (the classic zero-byte test on
// word ^ byte...byte).
bool has_byte(uint64_t word, unsigned char byte) {
  const uint64_t differs = word ^ (kEveryByte * byte);
  return ((differs - kEveryByte) & ~differs & kHighBits) != 0;
}

}  // namespace

bool mate_names_agree(std::string_view first, std::string_view second) {
  // Mates' names are equal up to the end of their key, so most of both is
  // compared here eight bytes at a time, until the names differ or a word
  // holds a space or tab.
  const size_t shorter = std::min(first.size(), second.size());
  size_t same = 0;
  while (same + 8 <= shorter) {
    const uint64_t word = word_at(first.data() + same);
    if (word != word_at(second.data() + same) || has_byte(word, ' ') || has_byte(word, '\t'))
      break;
    same += 8;
  }
  // The equal start holds no separator, so the keys differ only in what
  // follows it; two of its bytes stay with the rest, so that a "/1" or
  // "/2" is seen whole.
  same -= std::min<size_t>(same, 2);
  return mate_key(first.substr(same)) == mate_key(second.substr(same));
}

BlockKernel checking_mate_names(BlockKernel kernel, std::vector<std::string> inputs) {
  // Slots dealt from the first input's reading (an interleaved file).
  const std::vector<size_t> reading = first_of_reading(inputs);
  const size_t dealt = static_cast<size_t>(std::count(reading.begin(), reading.end(), 0));
  return [kernel = std::move(kernel), inputs = std::move(inputs), dealt](const KernelRange& range) {
    const size_t slots = std::min(range.inputs(), inputs.size());
    for (size_t j = range.from; j < range.to; ++j) {
      const std::string& first = range.read(0, j).name;
      for (size_t slot = 1; slot < slots; ++slot) {
        const std::string& other = range.read(slot, j).name;
        if (mate_names_agree(first, other)) continue;
        const uint64_t index = range.index_of(j);
        range.routes.defer_failure(std::make_exception_ptr(
            slot < dealt
                ? names_disagree_in_one_input(index, dealt, slot, first, other, inputs[0])
                : names_disagree(index, first, inputs[0], other, inputs[slot])));
        return;
      }
    }
    kernel(range);
  };
}

void check_mate_counts(const std::vector<std::string>& inputs,
                       const std::vector<uint64_t>& records) {
  if (records.size() < 2) return;
  const auto shortest = std::min_element(records.begin(), records.end());
  const auto longer = std::find_if(records.begin(), records.end(),
                                   [&](uint64_t count) { return count > *shortest; });
  if (longer == records.end()) return;
  const std::string& ended = inputs.at(static_cast<size_t>(shortest - records.begin()));
  const std::string& goes_on = inputs.at(static_cast<size_t>(longer - records.begin()));
  throw FormatError(record_text(*shortest + 1) + ": " + ended + " has ended but " + goes_on +
                        " goes on (mates must hold the same number of records)",
                    ended);
}

void run_operation_on_mates(const std::vector<std::string>& inputs,
                            const std::vector<NamedOutput>& outputs, BlockKernel kernel,
                            int threads, const tolp::TolpRunConfig& config, bool check_pairs) {
  if (!check_pairs || inputs.size() < 2) {
    run_operation(inputs, outputs, std::move(kernel), threads, config);
    return;
  }
  run_operation(inputs, outputs, checking_mate_names(std::move(kernel), inputs), threads, config,
                [&inputs](const std::vector<uint64_t>& records) {
                  check_mate_counts(inputs, records);
                });
}

}  // namespace tolp_internal
