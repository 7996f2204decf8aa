/*
 * Gives the global in-memory store's keys to callers as plain lists, and removes keys from it.
 */
#include "container/mem_entries.h"

#include "container/mem_store.h"

MemListing list_mem_keys() {
  const std::vector<tolp_internal::MemStore::KeyReads> rows = tolp_internal::mem_store.list();
  MemListing listing;
  // The two lists run in parallel: n_reads[i] belongs to mem_key[i].
  listing.mem_key.reserve(rows.size());
  listing.n_reads.reserve(rows.size());
  for (const auto& row : rows) {
    listing.mem_key.push_back(row.key);
    listing.n_reads.push_back(row.reads);
  }
  return listing;
}

bool remove_mem_key(const std::string& key) { return tolp_internal::mem_store.remove(key); }
