#pragma once
// The task allocator: memory handed across an interface and freed by the receiver.
#include <cstddef>

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);
