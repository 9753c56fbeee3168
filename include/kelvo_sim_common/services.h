/// @file
/// Library services: host memory that turns an exhausted heap into the library's standard
/// diagnostic, registration of a block's dialog parameters, the product prefix, the next power of
/// two, two code-generation queries, and the strings that identify this build of the library.
#pragma once

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

// --- build identification (C linkage, fixed when the library is built) ---------------------------
extern "C" {
/// Version: four dot-separated decimal fields, e.g. "1.0.0.0".
KSC_API extern const char* kelvo_sim_common_version;
/// Build date: English month abbreviation, day without padding, four-digit year, e.g. "Mar 7 2025".
KSC_API extern const char* kelvo_sim_common_build_date;
/// The library's relative path in an installation: "bin\win64\kelvo_sim_common.dll".
KSC_API extern const char* kelvo_sim_common_relative_path;
}

namespace KelvoSimCommon {

// --- memory --------------------------------------------------------------------------------------
/// Host memory for block S, released only with brFree. A nonzero request the host refuses raises
/// "memoryAllocationFailed" through dspError, so a caller never sees null for a nonzero request. A
/// request of zero bytes returns whatever the host gave, null included, without a diagnostic.
KSC_API void* brMalloc(BlockAdaptor* S, unsigned long long size);
/// Zero-filled memory for `count` elements of `elementSize` bytes. The request is zero only when
/// count or elementSize is 0 (a product that wraps past 2^64 is not mistaken for zero). A negative
/// count reaches the host sign-widened; the host refuses it and the call raises.
KSC_API void* brCalloc(BlockAdaptor* S, int count, unsigned long long elementSize);
/// Resizes `p` (null allocates), keeping the contents up to the smaller size. When the host refuses
/// a nonzero size, `p` is left as it was and still belongs to the caller.
KSC_API void* brRealloc(BlockAdaptor* S, void* p, unsigned long long size);
/// Releases memory from the three above; null is ignored.
KSC_API void brFree(void* p);

// --- registration --------------------------------------------------------------------------------
/// Records `expected` as the block's dialog parameter count (always), then answers 1 when the block
/// has exactly that many dialog parameters and they are valid: for a positive count the block's
/// parameter-check method, if it has one, runs and must leave no error status. The method is not
/// run when the counts differ or `expected` is 0 or negative.
KSC_API unsigned char registerSFunctionParams(BlockAdaptor* S, int expected);

// --- fixed answers -------------------------------------------------------------------------------
/// This library's product prefix, 15 (PRODUCT_PREFIX_DSP), for every block; S is not used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"  // blocks declare the result const
KSC_API const ProductPrefix dspGetProdPrefix(BlockAdaptor* S);
#pragma GCC diagnostic pop
/// Always false.
KSC_API bool isSfunInSimCG(void* unused);
/// Does nothing: no host call, no change of state.
KSC_API void dspEnableTovik33PlusCodeGen(BlockAdaptor* S);

// --- arithmetic ----------------------------------------------------------------------------------
/// The smallest power of two that is at least x; 1 for any x below 2 (0 and negatives included).
/// Above 2^30 only 2^30 itself has an int answer: any other x there gives -1, which is no power of
/// two and less than x, so `getNextPow2(x) >= x` tells whether an answer exists.
KSC_API int getNextPow2(int x);

}  // namespace KelvoSimCommon
