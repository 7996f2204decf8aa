/*
 * Turns SAM text into an alignment file through htslib, with the format chosen by the mode string.
 * The leading header lines are parsed and written first, because every record is then parsed and
 * written against that header. unaligned_record builds single lines that can be joined into such
 * text.
 */
#include "support/sam_fixtures.h"

#include <memory>
#include <stdexcept>

#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/sam.h>

namespace tolp_test {

void write_alignment_file(const std::string& path, const std::string& sam_text,
                          const char* mode, const std::string& reference) {
  std::string header_text;
  size_t at = 0;
  // The header ends at the first line that does not begin with '@'; everything from there on is
  // taken as records.
  while (at < sam_text.size() && sam_text[at] == '@') {
    const size_t end = sam_text.find('\n', at);
    header_text += sam_text.substr(at, end - at + 1);
    at = end + 1;
  }
  // The deleter closes the file on every path that throws.
  std::unique_ptr<htsFile, int (*)(htsFile*)> file(hts_open(path.c_str(), mode), hts_close);
  if (!file) throw std::runtime_error("cannot create " + path);
  // The reference has to be set before anything is written, since a CRAM encoder needs it; an
  // empty name skips the step.
  if (!reference.empty() && hts_set_fai_filename(file.get(), reference.c_str()) != 0)
    throw std::runtime_error("cannot use reference " + reference);
  std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> header(
      sam_hdr_parse(header_text.size(), header_text.c_str()), sam_hdr_destroy);
  if (!header || sam_hdr_write(file.get(), header.get()) != 0)
    throw std::runtime_error("cannot write the header of " + path);
  std::unique_ptr<bam1_t, void (*)(bam1_t*)> record(bam_init1(), bam_destroy1);
  while (at < sam_text.size()) {
    size_t end = sam_text.find('\n', at);
    if (end == std::string::npos) end = sam_text.size();
    std::string line = sam_text.substr(at, end - at);
    at = end + 1;
    // The kstring borrows the buffer of line, with a capacity that counts the terminating zero. It
    // works on a copy of the line because the parser takes writable text.
    kstring_t text = {line.size(), line.size() + 1, &line[0]};
    if (sam_parse1(&text, header.get(), record.get()) < 0 ||
        sam_write1(file.get(), header.get(), record.get()) < 0)
      throw std::runtime_error("cannot write record " + line + " to " + path);
  }
  // Closing can still write buffered data, so its result matters. release() hands over the
  // pointer, so the deleter does not close the file a second time.
  if (hts_close(file.release()) != 0) throw std::runtime_error("cannot close " + path);
}

// The fixed columns say no reference, position, CIGAR or mate. Several tags must already be
// separated by tabs, as the string is appended whole.
std::string unaligned_record(const std::string& name, const std::string& sequence,
                             const std::string& quality, int flag, const std::string& tags) {
  std::string line = name + "\t" + std::to_string(flag) + "\t*\t0\t0\t*\t*\t0\t0\t" + sequence +
                     "\t" + quality;
  if (!tags.empty()) line += "\t" + tags;
  return line + "\n";
}

}  // namespace tolp_test
