/*
 * Builds FASTQ records from four read_line calls each, counting the lines in lines_parsed_ so that
 * a fault can be given its line. Each read joins the block only after its record passes
 * check_record, so a throw leaves the earlier reads in place.
 */
#include "io/reader.h"

#include "io/fastq_faults.h"

namespace tolp_internal {

void IReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  reads.clear();
  reads.reserve(n);
  std::string separator;
  while (reads.size() < n) {
    tolp::Read read;
    if (!read_line(read.name)) return;
    // Fixed before the counter moves on: for a first record this stays 1 while lines_parsed_
    // reaches 4.
    const size_t name_line = ++lines_parsed_;
    if (read.name.empty() && only_empty_lines_follow()) return;
    if (read.name.empty() || read.name[0] != '@')
      throw invalid_read_name_fault(read.name, source(), name_line);
    for (std::string* line : {&read.sequence, &separator, &read.quality}) {
      if (!read_line(*line))
        throw incomplete_record_fault(source(), lines_parsed_);
      ++lines_parsed_;
    }
    const RecordLines lines{read.name, read.sequence, separator, read.quality};
    if (const RecordCheck check = check_record(lines, last_line_ended(), false))
      std::rethrow_exception(record_fault(check, lines, source(), name_line));
    // The '@' goes only now, since check_record takes the name line whole.
    read.name.erase(0, 1);
    reads.push_back(std::move(read));
  }
}

bool IReader::append_line(std::string& line) {
  std::string next;
  if (!read_line(next)) return false;
  line.append(next);
  return true;
}

bool IReader::only_empty_lines_follow() {
  std::string line;
  while (read_line(line)) {
    ++lines_parsed_;
    if (!line.empty()) return false;
  }
  return true;
}

}  // namespace tolp_internal
