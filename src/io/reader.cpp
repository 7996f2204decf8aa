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
    ++lines_parsed_;
    if (read.name.empty() || read.name[0] != '@')
      throw invalid_read_name_fault(read.name, source(), lines_parsed_);
    read.name.erase(0, 1);
    for (std::string* line : {&read.sequence, &separator, &read.quality}) {
      if (!read_line(*line))
        throw incomplete_record_fault(source(), lines_parsed_);
      ++lines_parsed_;
    }
    if (cut_inside_quality(last_line_ended(), read.quality.size(), read.sequence.size()))
      throw incomplete_record_fault(source(), lines_parsed_);
    reads.push_back(std::move(read));
  }
}

}  // namespace tolp_internal
