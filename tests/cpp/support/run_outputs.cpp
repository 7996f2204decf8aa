/*
 * Captures, clears, reads back and writes outputs, choosing by the ending of each path between the
 * in-memory store and the file system. Store keys go through the shared mem_store, so what one
 * helper writes or removes there is seen by the others. Snapshots turn both kinds into plain
 * strings that can be compared directly.
 */
#include "support/run_outputs.h"

#include <cstdio>
#include <fstream>

#include "container/block_format.h"
#include "container/mem_store.h"
#include "container/container_writer.h"
#include "core/sequence.h"
#include "io/input_reader.h"
#include "io/fastq_writer.h"
#include "support/container_bytes.h"
#include "support/temp_dir.h"

namespace tolp_test {

using tolp_internal::mem_store;

Snapshot snapshot(const std::vector<std::string>& outputs) {
  Snapshot result;
  for (const std::string& path : outputs) {
    if (tolp::ends_with(path, ".mem")) {
      // The stored blocks are sealed and joined as a whole container, which gives a key the same
      // byte form as a file. Testing count first keeps at() away from an absent key.
      result[path] = mem_store.count(path) == 0 ? "<absent>" : container_bytes(mem_store.at(path));
    } else {
      result[path] = file_exists(path) ? read_file(path) : "<absent>";
    }
  }
  return result;
}

// The result of std::remove is ignored, so a path that does not exist is no error.
void clear_outputs(const std::vector<std::string>& outputs) {
  for (const std::string& path : outputs) {
    if (tolp::ends_with(path, ".mem"))
      mem_store.remove(path);
    else
      std::remove(path.c_str());
  }
}

std::vector<tolp::Read> read_all(const std::string& path) {
  tolp_internal::InputReader reader =
      tolp::ends_with(path, ".mem")
          ? tolp_internal::InputReader(std::make_unique<tolp_internal::MemKeyReader>(mem_store, path))
          : tolp_internal::InputReader(path);
  std::vector<tolp::Read> all, block;
  // Only an empty block ends the loop, so a short one in the middle loses nothing: 2500 reads may
  // come as 1000, 1000, 500 and then none.
  do {
    reader->read_block(block, 1000);
    all.insert(all.end(), block.begin(), block.end());
  } while (!block.empty());
  return all;
}

std::vector<size_t> block_sizes(const std::string& path) {
  std::vector<size_t> sizes;
  if (tolp::ends_with(path, ".mem")) {
    for (const auto& block : mem_store.at(path)) sizes.push_back(block.read_count);
    return sizes;
  }
  std::ifstream in(path, std::ios::binary);
  // The file header must be consumed first, as the loop expects the stream to stand at the start
  // of a block.
  tolp_internal::read_file_header(in, 1);
  while (in.peek() != std::char_traits<char>::eof())
    sizes.push_back(tolp_internal::read_block(in).read_count);
  return sizes;
}

void write_reads(const std::string& path, const std::vector<tolp::Read>& reads) {
  if (tolp::ends_with(path, ".tolp") || tolp::ends_with(path, ".mem")) {
    // Drops what an earlier write left under the key, so that the new blocks do not mix with old
    // ones.
    if (tolp::ends_with(path, ".mem")) mem_store.remove(path);
    tolp_internal::ContainerWriter writer = tolp::ends_with(path, ".mem")
                                                 ? tolp_internal::ContainerWriter(path, mem_store)
                                                 : tolp_internal::ContainerWriter(path);
    // Small blocks make even short inputs span several: 16 reads become blocks of 7, 7 and 2. With
    // no reads the loop writes nothing, but the writer is still closed and committed.
    for (size_t start = 0; start < reads.size(); start += 7) {
      const size_t n = std::min<size_t>(7, reads.size() - start);
      writer->write_compressed_block(tolp_internal::compress_reads(&reads[start], n, 3));
    }
    writer->close();
    writer->commit();
    return;
  }
  tolp_internal::FastqWriter writer(path, 6);
  writer.write_block(reads);
  writer->close();
  writer->commit();
}

}  // namespace tolp_test
