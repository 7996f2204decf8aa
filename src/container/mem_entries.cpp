#include "container/mem_entries.h"

#include "container/mem_store.h"

MemListing rcpp_tolp_mem_list() {
  MemListing listing;
  listing.mem_key.reserve(tolp_internal::mem_store.size());
  listing.n_reads.reserve(tolp_internal::mem_store.size());
  for (const auto& entry : tolp_internal::mem_store) {
    listing.mem_key.push_back(entry.first);
    listing.n_reads.push_back(tolp_internal::mem_key_reads(entry.second));
  }
  return listing;
}

bool rcpp_tolp_mem_remove(const std::string& key) { return tolp_internal::mem_store.erase(key) > 0; }
