// The run-time library's aligned allocation. Alignments are powers of two; a block
// must be released with _aligned_free. _aligned_realloc keeps the old block when it
// cannot move it, and a size of 0 releases the block and returns null.
#pragma once

#include <cstddef>

void* _aligned_malloc(std::size_t size, std::size_t alignment);
void* _aligned_realloc(void* block, std::size_t size, std::size_t alignment);
void _aligned_free(void* block);
// The size a block was asked for (alignment and offset as given at allocation; the
// offset must be 0).
std::size_t _aligned_msize(void* block, std::size_t alignment, std::size_t offset);
