/*
 * Serves task memory from the C runtime heap.
 */
#include <cstdlib>

#include "TaskMemory.h"

// Size 0 requests one byte, so null always means failure.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* memory) { std::free(memory); }
