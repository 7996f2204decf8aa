// Owning holders of htslib's handles, each freed by its own htslib call.
// Only the readers and writers of SAM, BAM and CRAM include htslib.
#ifndef TOLP_IO_HTS_HANDLES_H
#define TOLP_IO_HTS_HANDLES_H

#include <memory>

#include <htslib/hts.h>
#include <htslib/sam.h>
#include <htslib/thread_pool.h>

namespace tolp_internal {

struct HtsFileClose { void operator()(htsFile* file) const { hts_close(file); } };
struct SamHeaderDestroy { void operator()(sam_hdr_t* header) const { sam_hdr_destroy(header); } };
struct BamRecordDestroy { void operator()(bam1_t* record) const { bam_destroy1(record); } };

using HtsFilePtr = std::unique_ptr<htsFile, HtsFileClose>;
using SamHeaderPtr = std::unique_ptr<sam_hdr_t, SamHeaderDestroy>;
using BamRecordPtr = std::unique_ptr<bam1_t, BamRecordDestroy>;

// A pool is held by std::shared_ptr: several files may compress on one.
struct HtsPoolDestroy { void operator()(hts_tpool* pool) const { hts_tpool_destroy(pool); } };

}  // namespace tolp_internal

#endif
