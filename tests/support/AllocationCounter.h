// Counts C++ heap allocations (operator new) between start and stop, for tests that prove a
// frame loop allocates nothing. The replacement operators cover the whole test binary.
#pragma once

void startCountingAllocations();
// The allocations since start; counting stops.
long stopCountingAllocations();
