// R-facing entries of the in-memory store, in plain C++ types; the R layer
// turns the listing into a data frame.
#ifndef TOLP_CONTAINER_MEM_ENTRIES_H
#define TOLP_CONTAINER_MEM_ENTRIES_H

#include <string>
#include <vector>

// One row per key, in the store's own (unsorted) order.
struct MemListing {
  std::vector<std::string> mem_key;
  std::vector<double> n_reads;  // reads summed over the key's blocks
};

MemListing list_mem_keys();

// Erases the key and its blocks; false when it was absent. Any string is
// accepted. A key that a running job reads or writes is refused with
// "mem key in use by a running job: " + key.
bool remove_mem_key(const std::string& key);

#endif
