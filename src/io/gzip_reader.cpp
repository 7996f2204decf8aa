#include "io/gzip_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "io/gzip_member.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

const std::array<unsigned char, 2> kGzipSignature = {0x1F, 0x8B};

// ISA-L decodes fastest into a large output buffer; reads of a whole MiB
// keep the system calls few.
constexpr size_t kInputChunk = size_t{1} << 20;
constexpr size_t kOutputSize = size_t{256} << 10;

FileDescriptor open_checked(const std::string& path) {
  ensure_magic_prefix(path, kGzipSignature, "gzip");
  FileDescriptor file = open_for_reading(path);
  if (!file.is_open()) throw std::runtime_error("gzip open failed: " + path);
  return file;
}

[[noreturn]] void fail(const char* reason) { throw std::runtime_error(reason); }

}  // namespace

GzipReader::GzipReader(const std::string& path, bool parallel_members)
    : path_(path),
      input_(open_checked(path), kInputChunk),
      // isal_inflate_init sets up what decoding reads; its tables need no zeroing.
      inflater_(new inflate_state),
      output_(new char[kOutputSize]) {
  isal_inflate_init(inflater_.get());
  if (parallel_members) batch_ = std::make_unique<BgzfBatch>();
  window_.data = output_.get();
}

bool GzipReader::refill() {
  if (!failure_.empty()) throw std::runtime_error(failure_);
  try {
    if (batch_ && refill_from_batch()) return true;
    return refill_streaming();
  } catch (const std::runtime_error& e) {
    failure_ = "gzip read failed: " + path_ + ": " + e.what();
    throw std::runtime_error(failure_);
  }
}

bool GzipReader::refill_from_batch() {
  for (;;) {
    if (batch_next_ < batch_ready_) {
      const size_t i = batch_next_++;
      if (batch_->text_size(i) == 0) continue;
      window_.data = batch_->text(i);
      window_.position = 0;
      window_.filled = batch_->text_size(i);
      return true;
    }
    if (!batch_more_) break;
    batch_ready_ = batch_->fill(input_);
    batch_next_ = 0;
    batch_more_ = batch_ready_ == BgzfBatch::kMaxMembers;
    if (batch_ready_ > 0) member_seen_ = true;
  }
  batch_.reset();
  return false;
}

bool GzipReader::refill_streaming() {
  char* out = output_.get();
  size_t produced = 0;
  while (produced < kOutputSize && stage_ != Stage::kEnd) {
    switch (stage_) {
      case Stage::kBetweenMembers:
        start_member();
        break;
      case Stage::kDeflate:
        produced += inflate_into(out + produced, kOutputSize - produced);
        break;
      case Stage::kTrailer:
        check_trailer();
        break;
      case Stage::kEnd:
        break;
    }
  }
  window_.data = out;
  window_.position = 0;
  window_.filled = produced;
  return produced > 0;
}

void GzipReader::start_member() {
  if (input_.size() == 0 && !input_.read_more()) {
    stage_ = Stage::kEnd;
    return;
  }
  if (member_seen_ && input_.data()[0] == 0) {
    skip_padding();
    stage_ = Stage::kEnd;
    return;
  }
  GzipHeader header = parse_gzip_header(input_.data(), input_.size());
  while (header.status == GzipHeader::kNeedMore) {
    if (!input_.read_more()) fail("unexpected end of file");
    header = parse_gzip_header(input_.data(), input_.size());
  }
  if (header.status == GzipHeader::kNotGzip)
    fail(member_seen_ ? "trailing bytes after the last member" : "invalid header");
  if (header.status == GzipHeader::kInvalid) fail(header.reason);
  input_.consume(header.size);
  isal_inflate_reset(inflater_.get());
  // Raw deflate with a running CRC-32: the trailer is checked here, which
  // tells a missing trailer from a wrong one.
  inflater_->crc_flag = ISAL_GZIP_NO_HDR;
  member_seen_ = true;
  stage_ = Stage::kDeflate;
}

size_t GzipReader::inflate_into(char* out, size_t room) {
  inflate_state& state = *inflater_;
  const size_t offered = std::min<size_t>(input_.size(), UINT32_MAX);
  state.next_in = const_cast<uint8_t*>(input_.data());
  state.avail_in = static_cast<uint32_t>(offered);
  state.next_out = reinterpret_cast<uint8_t*>(out);
  state.avail_out = static_cast<uint32_t>(room);
  const int rc = isal_inflate(&state);
  const size_t taken = offered - state.avail_in;
  const size_t produced = room - state.avail_out;
  input_.consume(taken);
  if (rc < 0) fail("invalid compressed data");
  if (state.block_state == ISAL_BLOCK_FINISH) {
    // ISA-L reads whole bytes ahead into its bit buffer (and may hold some
    // in its own input copy); past the end of the data they are the
    // trailer's, so they go back to the input.
    input_.unconsume(static_cast<size_t>(state.read_in_length / 8) +
                     static_cast<size_t>(state.tmp_in_size));
    stage_ = Stage::kTrailer;
  } else if (taken == 0 && produced == 0 && !input_.read_more()) {
    fail("unexpected end of file");
  }
  return produced;
}

void GzipReader::check_trailer() {
  if (!input_.ensure(kGzipTrailerSize)) fail("unexpected end of file");
  const unsigned char* trailer = input_.data();
  if (load_le32(trailer) != inflater_->crc) fail("CRC-32 mismatch");
  // ISIZE is the length modulo 2^32, as total_out counts it.
  if (load_le32(trailer + 4) != inflater_->total_out) fail("length mismatch");
  input_.consume(kGzipTrailerSize);
  stage_ = Stage::kBetweenMembers;
}

void GzipReader::skip_padding() {
  do {
    const unsigned char* data = input_.data();
    const size_t size = input_.size();
    if (std::find_if(data, data + size, [](unsigned char b) { return b != 0; }) != data + size)
      fail("trailing bytes after the last member");
    input_.consume(size);
  } while (input_.read_more());
}

size_t GzipReader::read(char* buffer, size_t length) {
  return window_.read(buffer, length, [this] { return refill(); });
}

bool GzipReader::readLine(std::string& line) {
  return window_.read_line(line, [this] { return refill(); });
}

}  // namespace tolp_internal
