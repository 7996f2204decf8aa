/*
 * Exercises the in-memory store that keeps compressed read blocks under .mem keys: appending,
 * reading back, listing, removing, rolling back and sharing a key. Data goes in through
 * store_reads, which compresses slices and hands them to a writer, and comes back through
 * call_sizes, which drains a MemKeyReader. The fixture's tests share the global mem_store, the
 * same one that list_mem_keys and remove_mem_key act on without being passed it. Readers and
 * writers hold their key while they live, a writer also only until it rolls back, so the scopes
 * and reset() calls decide which operation may come next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "container/block_format.h"
#include "container/mem_entries.h"
#include "container/mem_store.h"
#include "support/container_bytes.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::CompressedReadBlock;
using tolp_internal::mem_store;
using tolp_internal::MemStore;
using tolp_internal::MemKeyReader;
using tolp_internal::MemKeyWriter;

using tolp_test::error_of;

// Appends `reads` to `key` in blocks of at most `blocksize`.
void store_reads(MemStore& store, const std::string& key, const std::vector<Read>& reads,
                 size_t blocksize = 65535) {
  // The holder claims the key here and gives it up when the function returns, so a test can read,
  // extend or remove the key straight after the call.
  tolp_internal::ContainerWriter holder(key, store);
  for (size_t at = 0; at < reads.size(); at += blocksize) {
    // The last block takes what is left: 70000 reads at the default size become blocks of 65535
    // and 4465.
    const size_t n = std::min(blocksize, reads.size() - at);
    holder->write_compressed_block(tolp_internal::compress_reads(&reads[at], n, 3));
  }
  holder->close();
}

// Reads a key in calls of `n`, returning the size of each call's result.
std::vector<size_t> call_sizes(MemStore& store, const std::string& key, size_t n,
                               std::vector<Read>* all = nullptr) {
  // The reader lives until the return and holds the key that long; a caller may remove or write
  // the key only after the call.
  MemKeyReader reader(store, key);
  std::vector<size_t> sizes;
  std::vector<Read> block;
  // A result shorter than n marks the end, so a read count that is a multiple of n costs one more
  // call, which returns 0. Pass n above 0: a request for 0 gives 0 reads, which equals n, and the
  // loop would not end.
  do {
    reader.read_block(block, n);
    sizes.push_back(block.size());
    if (all) all->insert(all->end(), block.begin(), block.end());
  } while (block.size() == n);
  return sizes;
}

// Flattens a key's blocks to one string, so that a test can show a key is unchanged down to its
// bytes and not just in its read count.
std::string stored_bytes(const MemStore& store, const std::string& key) {
  return tolp_test::container_bytes(store.at(key));
}

// clear() throws while a key is held. Holders that are locals of a test body are destroyed before
// TearDown runs, so they do not get in its way.
class MemStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { mem_store.clear(); }
  void TearDown() override { mem_store.clear(); }
};

TEST_F(MemStoreTest, WritesListsReadsAppendsAndRemoves) {
  // 70000 is chosen to exceed one default block, which makes the key hold two.
  const auto first = tolp_test::make_reads(70000, 10, "a");
  store_reads(mem_store, "a.mem", first);
  EXPECT_EQ(mem_store.at("a.mem").size(), 2u);
  MemListing listing = list_mem_keys();
  EXPECT_EQ(listing.mem_key, std::vector<std::string>{"a.mem"});
  EXPECT_EQ(listing.n_reads, std::vector<double>{70000});
  EXPECT_EQ(call_sizes(mem_store, "a.mem", 65535), (std::vector<size_t>{65535, 4465}));

  // A later run appends; the old reads come first.
  const auto more = tolp_test::make_reads(10, 4, "b");
  store_reads(mem_store, "a.mem", more);
  EXPECT_EQ(list_mem_keys().n_reads, std::vector<double>{70010});
  std::vector<Read> all;
  // Calls of 30000 do not line up with the stored blocks of 65535, 4465 and 10. The third call
  // covers reads 60000 to 70009 and so has to join pieces of all three.
  call_sizes(mem_store, "a.mem", 30000, &all);
  std::vector<Read> expected = first;
  expected.insert(expected.end(), more.begin(), more.end());
  EXPECT_EQ(all, expected);
  // Reading leaves the key as it was: a second reader sees the same.
  std::vector<Read> again;
  call_sizes(mem_store, "a.mem", 7, &again);
  EXPECT_EQ(again, expected);

  EXPECT_TRUE(remove_mem_key("a.mem"));
  // Removing an absent key is reported by the return value and is no error, even for a name
  // without the .mem ending.
  EXPECT_FALSE(remove_mem_key("a.mem"));
  EXPECT_FALSE(remove_mem_key("not a key"));
  EXPECT_EQ(error_of([] { MemKeyReader r(mem_store, "a.mem"); }), "TolpfMemReader key not found: a.mem");
  listing = list_mem_keys();
  EXPECT_TRUE(listing.mem_key.empty());
  EXPECT_TRUE(listing.n_reads.empty());
}

TEST_F(MemStoreTest, ReaderSplitsAndJoinsBlocksLikeTheFileReader) {
  const auto reads = tolp_test::make_reads(5);
  store_reads(mem_store, "k.mem", reads, 3);  // blocks of 3 and 2
  // The first call takes the block of 3 and one read of the next; the second gets the one left
  // over. With calls of 2, the middle call joins the last read of the first block to the first of
  // the second.
  EXPECT_EQ(call_sizes(mem_store, "k.mem", 4), (std::vector<size_t>{4, 1}));
  EXPECT_EQ(call_sizes(mem_store, "k.mem", 2), (std::vector<size_t>{2, 2, 1}));
  EXPECT_EQ(call_sizes(mem_store, "k.mem", 1), (std::vector<size_t>{1, 1, 1, 1, 1, 0}));
  std::vector<Read> all;
  call_sizes(mem_store, "k.mem", 2, &all);
  EXPECT_EQ(all, reads);

  MemKeyReader reader(mem_store, "k.mem");
  std::vector<Read> got;
  // Asking for no reads gives none, although five are waiting.
  reader.read_block(got, 0);
  EXPECT_TRUE(got.empty());
  char buffer[2];
  // The two other ways of reading differ in how they decline: read() throws, while read_line()
  // returns false as it would at the end of input.
  EXPECT_EQ(error_of([&] { reader.read(buffer, 2); }),
            "read() unsupported for TolpfMemReader; use read_block()");
  std::string line = "x";
  EXPECT_FALSE(reader.read_line(line));
}

TEST_F(MemStoreTest, KeysWithoutBlocksAndBadKeys) {
  { MemKeyWriter writer("empty.mem", mem_store); }
  // Constructing the writer was enough to create the key. It holds no blocks, so the first call
  // returns 0 reads and ends the loop.
  EXPECT_EQ(call_sizes(mem_store, "empty.mem", 10), std::vector<size_t>{0});
  MemListing listing = list_mem_keys();
  EXPECT_EQ(listing.mem_key, std::vector<std::string>{"empty.mem"});
  EXPECT_EQ(listing.n_reads, std::vector<double>{0});

  // The ending is checked before the key is looked up: this name is absent from the store too, yet
  // the error is about its ending.
  EXPECT_EQ(error_of([] { MemKeyReader r(mem_store, "x.mem.txt"); }),
            "TolpfMemReader key must end with .mem: x.mem.txt");
  EXPECT_EQ(error_of([] { MemKeyReader r(mem_store, "x.MEM"); }),
            "TolpfMemReader key not found: x.MEM");  // an ending in any case is a key
  EXPECT_EQ(error_of([] { MemKeyWriter w("x.tolp", mem_store); }), "TolpfMemWriter: key must end with .mem");
  EXPECT_EQ(error_of([] { tolp_internal::ContainerWriter w("x", mem_store); }),
            "TolpfMultiWriter: expected .mem key");
  EXPECT_EQ(mem_store.size(), 1u);  // the refused keys were not inserted

  // A damaged stored block reports the decoder's message.
  CompressedReadBlock broken = tolp_internal::compress_reads(tolp_test::make_reads(2), 3);
  // The recorded size is now one more than the real payload. Writing accepts the block as it is;
  // the mismatch shows only when a reader decodes it.
  broken.name_tails_size += 1;
  // The writer is a temporary that dies at the end of this statement. A named one would still hold
  // the key and the reader below would be refused.
  MemKeyWriter("broken.mem", mem_store).write_compressed_block(std::move(broken));
  MemKeyReader reader(mem_store, "broken.mem");
  std::vector<Read> got;
  EXPECT_EQ(error_of([&] { reader.read_block(got, 5); }), "names payload size mismatch");
}

// A failed run must give back what earlier runs stored under its key, and
// leave no trace of a key it created.
TEST_F(MemStoreTest, RollbackRestoresTheKeyAsTheWriterFoundIt) {
  // Five reads in blocks of 2 make three blocks: 2, 2 and 1.
  store_reads(mem_store, "old.mem", tolp_test::make_reads(5), 2);
  const std::string before = stored_bytes(mem_store, "old.mem");
  {
    MemKeyWriter writer("old.mem", mem_store);
    writer.write_compressed_block(tolp_internal::compress_reads(tolp_test::make_reads(3, 4, "new"), 3));
    // Three old blocks and the new one: a written block is in the store at once, before the writer
    // is finished, which is why a failed run needs a rollback.
    EXPECT_EQ(mem_store.at("old.mem").size(), 4u);
    writer.rollback();
    // A second rollback must change nothing; in particular it must not cut into the three blocks
    // that were there before.
    writer.rollback();
    EXPECT_EQ(error_of([&] {
                writer.write_compressed_block(tolp_internal::compress_reads(tolp_test::make_reads(1), 3));
              }),
              "TolpfMemWriter: write after rollback: old.mem");
  }
  // Compared after the writer's scope has ended, so its destructor is shown to leave the restored
  // key alone too.
  EXPECT_EQ(stored_bytes(mem_store, "old.mem"), before);

  tolp_internal::ContainerWriter created("fresh.mem", mem_store);
  created->write_compressed_block(tolp_internal::compress_reads(tolp_test::make_reads(2), 3));
  // This writer created the key, so rolling back erases the key itself and does not leave an empty
  // one.
  created.rollback_mem_key();
  EXPECT_EQ(mem_store.count("fresh.mem"), 0u);

  // An existing key that held no blocks stays, empty.
  { MemKeyWriter writer("blank.mem", mem_store); }
  // The key exists before this writer does, so rollback returns it to its empty state. An empty
  // key and an absent one are different states to go back to.
  MemKeyWriter writer("blank.mem", mem_store);
  writer.write_compressed_block(tolp_internal::compress_reads(tolp_test::make_reads(2), 3));
  writer.rollback();
  ASSERT_EQ(mem_store.count("blank.mem"), 1u);
  EXPECT_TRUE(mem_store.at("blank.mem").empty());

  // File holders have nothing to roll back.
  tolp_test::TempDir dir;
  tolp_internal::ContainerWriter file(dir.path("x.tolp"));
  EXPECT_EQ(file.mem_writer(), nullptr);
  // Must do nothing here: the close and commit that follow still have to produce the file.
  file.rollback_mem_key();
  file->close();
  file->commit();
  EXPECT_TRUE(tolp_test::file_exists(dir.path("x.tolp")));
}

const char kHeldInUse[] = "mem key in use by a running job: held.mem";

// A key that a job reads may have more readers; a key that a job writes
// has no one else. Neither can be removed, and a refused writer or
// removal leaves the key as it was.
TEST_F(MemStoreTest, AKeyInUseIsSharedOnlyBetweenReaders) {
  // Both passes make the same attempts on the held key. The one expected difference is that a
  // second reader is let in beside a reader but not beside a writer.
  enum class Holder { reader, writer };
  for (const Holder holder : {Holder::reader, Holder::writer}) {
    const bool held_by_reader = holder == Holder::reader;
    SCOPED_TRACE(held_by_reader ? "held by a reader" : "held by a writer");
    mem_store.clear();
    store_reads(mem_store, "held.mem", tolp_test::make_reads(4), 2);
    const std::string before = stored_bytes(mem_store, "held.mem");
    {
      // Just one of the two is filled. Both are destroyed at the end of this block, and that is
      // what frees the key for the writes after it.
      std::optional<MemKeyReader> reader;
      std::optional<MemKeyWriter> writer;
      if (held_by_reader)
        reader.emplace(mem_store, "held.mem");
      else
        writer.emplace("held.mem", mem_store);

      EXPECT_EQ(error_of([] { MemKeyReader r(mem_store, "held.mem"); }),
                held_by_reader ? "<no error>" : kHeldInUse);
      EXPECT_EQ(error_of([] { MemKeyWriter w("held.mem", mem_store); }), kHeldInUse);
      EXPECT_EQ(error_of([] { tolp_internal::ContainerWriter w("held.mem", mem_store); }), kHeldInUse);
      EXPECT_EQ(error_of([] { remove_mem_key("held.mem"); }), kHeldInUse);
      // Clearing the store counts as removing the held key, so it is refused as well.
      EXPECT_EQ(error_of([] { mem_store.clear(); }), kHeldInUse);
      EXPECT_EQ(stored_bytes(mem_store, "held.mem"), before);
      // Listing takes no hold on a key and works even while a writer has it.
      EXPECT_EQ(list_mem_keys().n_reads, std::vector<double>{4});

      // Other keys are free as ever.
      store_reads(mem_store, "other.mem", tolp_test::make_reads(1));
      EXPECT_TRUE(remove_mem_key("other.mem"));
    }
    // Free again once the holder is gone.
    store_reads(mem_store, "held.mem", tolp_test::make_reads(1));
    // The 4 reads from before the hold and the 1 just appended.
    EXPECT_EQ(list_mem_keys().n_reads, std::vector<double>{5});
    EXPECT_TRUE(remove_mem_key("held.mem"));
  }
}

TEST_F(MemStoreTest, EveryHolderKeepsTheKeyUntilItLetsGo) {
  store_reads(mem_store, "held.mem", tolp_test::make_reads(3));
  // Held by pointers so that each reader can be ended at a chosen moment.
  auto first = std::make_unique<MemKeyReader>(mem_store, "held.mem");
  auto second = std::make_unique<MemKeyReader>(mem_store, "held.mem");
  first.reset();
  // One reader is gone and one remains, so the key is still in use; it comes free with the last of
  // them.
  EXPECT_EQ(error_of([] { remove_mem_key("held.mem"); }), kHeldInUse);
  EXPECT_EQ(error_of([] { MemKeyWriter w("held.mem", mem_store); }), kHeldInUse);
  second.reset();
  EXPECT_TRUE(remove_mem_key("held.mem"));

  // A writer that rolled back holds nothing, though it still exists.
  store_reads(mem_store, "held.mem", tolp_test::make_reads(3));
  MemKeyWriter existing("held.mem", mem_store);
  // Nothing was written, so the three reads stay, and the hold ends here and not at the writer's
  // destruction. The read on the next line depends on that.
  existing.rollback();
  EXPECT_EQ(call_sizes(mem_store, "held.mem", 10), std::vector<size_t>{3});
  MemKeyWriter created("new.mem", mem_store);
  created.rollback();
  // The first writer's rollback erased new.mem, so a second can create it afresh while the first
  // object is still alive.
  MemKeyWriter again("new.mem", mem_store);
  EXPECT_TRUE(remove_mem_key("held.mem"));
}

// With threads > 1 a run's readers and writers work on worker threads
// while the R function it calls uses the store from the calling thread.
TEST_F(MemStoreTest, LeasesAndListingHoldUpAcrossThreads) {
  const auto reads = tolp_test::make_reads(60);
  store_reads(mem_store, "held.mem", reads, 5);
  // Keeps held.mem in use for the whole test. Without it, a removal attempt below could fall in a
  // moment when no worker has a reader open, and would succeed.
  MemKeyReader run_input(mem_store, "held.mem");
  // Owned by the test and not by the worker, so out.mem stays held after the worker has written
  // its last block, however early that is.
  auto run_output = std::make_unique<MemKeyWriter>("out.mem", mem_store);
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&] {
      while (!stop) {
        std::vector<Read> all;
        call_sizes(mem_store, "held.mem", 7, &all);
        EXPECT_EQ(all, reads);
      }
    });
  }
  // A single thread writes one block per read in input order, which is what allows the exact
  // comparison at the end.
  workers.emplace_back([&] {
    for (size_t i = 0; i < reads.size(); ++i)
      run_output->write_compressed_block(tolp_internal::compress_reads(&reads[i], 1, 1));
  });
  for (int i = 0; i < 200; ++i) {
    list_mem_keys();
    store_reads(mem_store, "scratch.mem", tolp_test::make_reads(2));
    EXPECT_TRUE(remove_mem_key("scratch.mem"));
    EXPECT_EQ(error_of([] { remove_mem_key("held.mem"); }), kHeldInUse);
    EXPECT_EQ(error_of([] { MemKeyReader r(mem_store, "out.mem"); }),
              "mem key in use by a running job: out.mem");
  }
  // Ends the three reading workers; the writing one stops by itself after 60 blocks. All are
  // joined before run_output is reset, since the last one uses that pointer.
  stop = true;
  for (std::thread& worker : workers) worker.join();
  // A reader is refused while the writer holds the key, so the writer has to go before the result
  // can be read.
  run_output.reset();
  std::vector<Read> written;
  call_sizes(mem_store, "out.mem", 100, &written);
  EXPECT_EQ(written, reads);
}

TEST_F(MemStoreTest, SameKeyAsInputAndOutputIsRefused) {
  const std::vector<std::string> inputs = {"a.fastq", "in.mem"};
  // The clash is with the second input, so the check has to look past the first.
  EXPECT_EQ(error_of([&] { tolp_internal::refuse_mem_input_as_output(inputs, "in.mem"); }),
            "a .mem key cannot be both an input and an output of one run: in.mem");
  EXPECT_EQ(error_of([&] { tolp_internal::refuse_mem_input_as_output(inputs, "out.mem"); }), "<no error>");
}

}  // namespace
