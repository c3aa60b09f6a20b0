#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shell {

// Big byte buffers kept for the next picture: here a fresh multi-megabyte buffer costs
// its page faults (tens of milliseconds) every time. Any thread.

// A buffer of `size` bytes (contents zero), made from a kept one when one is big enough.
std::vector<uint8_t> take_byte_buffer(std::size_t size);

// Keeps `buffer`'s memory for a later take (small ones, and any beyond the few kept, are
// freed).
void give_back_byte_buffer(std::vector<uint8_t> buffer);

}  // namespace shell
