// CubeGrid: the ball field kept on padded lattice rows with the bounds of where it is non-zero,
// so decay and polygonising visit only that; the polygoniser classifies each lattice row into a
// bit word once, finds the cubes the surface crosses by bit logic, and computes each crossed
// edge's vertex once for the four cubes that share it.
#include "effects/CubeGrid.h"

#include "core/Log.h"
#include "rend/Device.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const int8_t cubeTriangles[256][16] = {
    // 0 to 15
    {-1}, {0, 8, 3, -1}, {0, 1, 9, -1}, {1, 8, 3, 9, 8, 1, -1}, {1, 2, 10, -1},
    {0, 8, 3, 1, 2, 10, -1}, {9, 2, 10, 0, 2, 9, -1}, {2, 8, 3, 2, 10, 8, 10, 9, 8, -1},
    {3, 11, 2, -1}, {0, 11, 2, 8, 11, 0, -1}, {1, 9, 0, 2, 3, 11, -1},
    {1, 11, 2, 1, 9, 11, 9, 8, 11, -1}, {3, 10, 1, 11, 10, 3, -1},
    {0, 10, 1, 0, 8, 10, 8, 11, 10, -1}, {3, 9, 0, 3, 11, 9, 11, 10, 9, -1},
    {9, 8, 10, 10, 8, 11, -1},
    // 16 to 31
    {4, 7, 8, -1}, {4, 3, 0, 7, 3, 4, -1}, {0, 1, 9, 8, 4, 7, -1}, {4, 1, 9, 4, 7, 1, 7, 3, 1, -1},
    {1, 2, 10, 8, 4, 7, -1}, {3, 4, 7, 3, 0, 4, 1, 2, 10, -1}, {9, 2, 10, 9, 0, 2, 8, 4, 7, -1},
    {2, 10, 9, 2, 9, 7, 2, 7, 3, 7, 9, 4, -1}, {8, 4, 7, 3, 11, 2, -1},
    {11, 4, 7, 11, 2, 4, 2, 0, 4, -1}, {9, 0, 1, 8, 4, 7, 2, 3, 11, -1},
    {4, 7, 11, 9, 4, 11, 9, 11, 2, 9, 2, 1, -1}, {3, 10, 1, 3, 11, 10, 7, 8, 4, -1},
    {1, 11, 10, 1, 4, 11, 1, 0, 4, 7, 11, 4, -1}, {4, 7, 8, 9, 0, 11, 9, 11, 10, 11, 0, 3, -1},
    {4, 7, 11, 4, 11, 9, 9, 11, 10, -1},
    // 32 to 47
    {9, 5, 4, -1}, {9, 5, 4, 0, 8, 3, -1}, {0, 5, 4, 1, 5, 0, -1}, {8, 5, 4, 8, 3, 5, 3, 1, 5, -1},
    {1, 2, 10, 9, 5, 4, -1}, {3, 0, 8, 1, 2, 10, 4, 9, 5, -1}, {5, 2, 10, 5, 4, 2, 4, 0, 2, -1},
    {2, 10, 5, 3, 2, 5, 3, 5, 4, 3, 4, 8, -1}, {9, 5, 4, 2, 3, 11, -1},
    {0, 11, 2, 0, 8, 11, 4, 9, 5, -1}, {0, 5, 4, 0, 1, 5, 2, 3, 11, -1},
    {2, 1, 5, 2, 5, 8, 2, 8, 11, 4, 8, 5, -1}, {10, 3, 11, 10, 1, 3, 9, 5, 4, -1},
    {4, 9, 5, 0, 8, 1, 8, 10, 1, 8, 11, 10, -1}, {5, 4, 0, 5, 0, 11, 5, 11, 10, 11, 0, 3, -1},
    {5, 4, 8, 5, 8, 10, 10, 8, 11, -1},
    // 48 to 63
    {9, 7, 8, 5, 7, 9, -1}, {9, 3, 0, 9, 5, 3, 5, 7, 3, -1}, {0, 7, 8, 0, 1, 7, 1, 5, 7, -1},
    {1, 5, 3, 3, 5, 7, -1}, {9, 7, 8, 9, 5, 7, 10, 1, 2, -1},
    {10, 1, 2, 9, 5, 0, 5, 3, 0, 5, 7, 3, -1}, {8, 0, 2, 8, 2, 5, 8, 5, 7, 10, 5, 2, -1},
    {2, 10, 5, 2, 5, 3, 3, 5, 7, -1}, {7, 9, 5, 7, 8, 9, 3, 11, 2, -1},
    {9, 5, 7, 9, 7, 2, 9, 2, 0, 2, 7, 11, -1}, {2, 3, 11, 0, 1, 8, 1, 7, 8, 1, 5, 7, -1},
    {11, 2, 1, 11, 1, 7, 7, 1, 5, -1}, {9, 5, 8, 8, 5, 7, 10, 1, 3, 10, 3, 11, -1},
    {5, 7, 0, 5, 0, 9, 7, 11, 0, 1, 0, 10, 11, 10, 0, -1},
    {11, 10, 0, 11, 0, 3, 10, 5, 0, 8, 0, 7, 5, 7, 0, -1}, {11, 10, 5, 7, 11, 5, -1},
    // 64 to 79
    {10, 6, 5, -1}, {0, 8, 3, 5, 10, 6, -1}, {9, 0, 1, 5, 10, 6, -1},
    {1, 8, 3, 1, 9, 8, 5, 10, 6, -1}, {1, 6, 5, 2, 6, 1, -1}, {1, 6, 5, 1, 2, 6, 3, 0, 8, -1},
    {9, 6, 5, 9, 0, 6, 0, 2, 6, -1}, {5, 9, 8, 5, 8, 2, 5, 2, 6, 3, 2, 8, -1},
    {2, 3, 11, 10, 6, 5, -1}, {11, 0, 8, 11, 2, 0, 10, 6, 5, -1},
    {0, 1, 9, 2, 3, 11, 5, 10, 6, -1}, {5, 10, 6, 1, 9, 2, 9, 11, 2, 9, 8, 11, -1},
    {6, 3, 11, 6, 5, 3, 5, 1, 3, -1}, {0, 8, 11, 0, 11, 5, 0, 5, 1, 5, 11, 6, -1},
    {3, 11, 6, 0, 3, 6, 0, 6, 5, 0, 5, 9, -1}, {6, 5, 9, 6, 9, 11, 11, 9, 8, -1},
    // 80 to 95
    {5, 10, 6, 4, 7, 8, -1}, {4, 3, 0, 4, 7, 3, 6, 5, 10, -1}, {1, 9, 0, 5, 10, 6, 8, 4, 7, -1},
    {10, 6, 5, 1, 9, 7, 1, 7, 3, 7, 9, 4, -1}, {6, 1, 2, 6, 5, 1, 4, 7, 8, -1},
    {1, 2, 5, 5, 2, 6, 3, 0, 4, 3, 4, 7, -1}, {8, 4, 7, 9, 0, 5, 0, 6, 5, 0, 2, 6, -1},
    {7, 3, 9, 7, 9, 4, 3, 2, 9, 5, 9, 6, 2, 6, 9, -1}, {3, 11, 2, 7, 8, 4, 10, 6, 5, -1},
    {5, 10, 6, 4, 7, 2, 4, 2, 0, 2, 7, 11, -1}, {0, 1, 9, 4, 7, 8, 2, 3, 11, 5, 10, 6, -1},
    {9, 2, 1, 9, 11, 2, 9, 4, 11, 7, 11, 4, 5, 10, 6, -1},
    {8, 4, 7, 3, 11, 5, 3, 5, 1, 5, 11, 6, -1},
    {5, 1, 11, 5, 11, 6, 1, 0, 11, 7, 11, 4, 0, 4, 11, -1},
    {0, 5, 9, 0, 6, 5, 0, 3, 6, 11, 6, 3, 8, 4, 7, -1}, {6, 5, 9, 6, 9, 11, 4, 7, 9, 7, 11, 9, -1},
    // 96 to 111
    {10, 4, 9, 6, 4, 10, -1}, {4, 10, 6, 4, 9, 10, 0, 8, 3, -1}, {10, 0, 1, 10, 6, 0, 6, 4, 0, -1},
    {8, 3, 1, 8, 1, 6, 8, 6, 4, 6, 1, 10, -1}, {1, 4, 9, 1, 2, 4, 2, 6, 4, -1},
    {3, 0, 8, 1, 2, 9, 2, 4, 9, 2, 6, 4, -1}, {0, 2, 4, 4, 2, 6, -1},
    {8, 3, 2, 8, 2, 4, 4, 2, 6, -1}, {10, 4, 9, 10, 6, 4, 11, 2, 3, -1},
    {0, 8, 2, 2, 8, 11, 4, 9, 10, 4, 10, 6, -1}, {3, 11, 2, 0, 1, 6, 0, 6, 4, 6, 1, 10, -1},
    {6, 4, 1, 6, 1, 10, 4, 8, 1, 2, 1, 11, 8, 11, 1, -1},
    {9, 6, 4, 9, 3, 6, 9, 1, 3, 11, 6, 3, -1}, {8, 11, 1, 8, 1, 0, 11, 6, 1, 9, 1, 4, 6, 4, 1, -1},
    {3, 11, 6, 3, 6, 0, 0, 6, 4, -1}, {6, 4, 8, 11, 6, 8, -1},
    // 112 to 127
    {7, 10, 6, 7, 8, 10, 8, 9, 10, -1}, {0, 7, 3, 0, 10, 7, 0, 9, 10, 6, 7, 10, -1},
    {10, 6, 7, 1, 10, 7, 1, 7, 8, 1, 8, 0, -1}, {10, 6, 7, 10, 7, 1, 1, 7, 3, -1},
    {1, 2, 6, 1, 6, 8, 1, 8, 9, 8, 6, 7, -1}, {2, 6, 9, 2, 9, 1, 6, 7, 9, 0, 9, 3, 7, 3, 9, -1},
    {7, 8, 0, 7, 0, 6, 6, 0, 2, -1}, {7, 3, 2, 6, 7, 2, -1},
    {2, 3, 11, 10, 6, 8, 10, 8, 9, 8, 6, 7, -1},
    {2, 0, 7, 2, 7, 11, 0, 9, 7, 6, 7, 10, 9, 10, 7, -1},
    {1, 8, 0, 1, 7, 8, 1, 10, 7, 6, 7, 10, 2, 3, 11, -1},
    {11, 2, 1, 11, 1, 7, 10, 6, 1, 6, 7, 1, -1},
    {8, 9, 6, 8, 6, 7, 9, 1, 6, 11, 6, 3, 1, 3, 6, -1}, {0, 9, 1, 11, 6, 7, -1},
    {7, 8, 0, 7, 0, 6, 3, 11, 0, 11, 6, 0, -1}, {7, 11, 6, -1},
    // 128 to 143
    {7, 6, 11, -1}, {3, 0, 8, 11, 7, 6, -1}, {0, 1, 9, 11, 7, 6, -1},
    {8, 1, 9, 8, 3, 1, 11, 7, 6, -1}, {10, 1, 2, 6, 11, 7, -1}, {1, 2, 10, 3, 0, 8, 6, 11, 7, -1},
    {2, 9, 0, 2, 10, 9, 6, 11, 7, -1}, {6, 11, 7, 2, 10, 3, 10, 8, 3, 10, 9, 8, -1},
    {7, 2, 3, 6, 2, 7, -1}, {7, 0, 8, 7, 6, 0, 6, 2, 0, -1}, {2, 7, 6, 2, 3, 7, 0, 1, 9, -1},
    {1, 6, 2, 1, 8, 6, 1, 9, 8, 8, 7, 6, -1}, {10, 7, 6, 10, 1, 7, 1, 3, 7, -1},
    {10, 7, 6, 1, 7, 10, 1, 8, 7, 1, 0, 8, -1}, {0, 3, 7, 0, 7, 10, 0, 10, 9, 6, 10, 7, -1},
    {7, 6, 10, 7, 10, 8, 8, 10, 9, -1},
    // 144 to 159
    {6, 8, 4, 11, 8, 6, -1}, {3, 6, 11, 3, 0, 6, 0, 4, 6, -1}, {8, 6, 11, 8, 4, 6, 9, 0, 1, -1},
    {9, 4, 6, 9, 6, 3, 9, 3, 1, 11, 3, 6, -1}, {6, 8, 4, 6, 11, 8, 2, 10, 1, -1},
    {1, 2, 10, 3, 0, 11, 0, 6, 11, 0, 4, 6, -1}, {4, 11, 8, 4, 6, 11, 0, 2, 9, 2, 10, 9, -1},
    {10, 9, 3, 10, 3, 2, 9, 4, 3, 11, 3, 6, 4, 6, 3, -1}, {8, 2, 3, 8, 4, 2, 4, 6, 2, -1},
    {0, 4, 2, 4, 6, 2, -1}, {1, 9, 0, 2, 3, 4, 2, 4, 6, 4, 3, 8, -1},
    {1, 9, 4, 1, 4, 2, 2, 4, 6, -1}, {8, 1, 3, 8, 6, 1, 8, 4, 6, 6, 10, 1, -1},
    {10, 1, 0, 10, 0, 6, 6, 0, 4, -1}, {4, 6, 3, 4, 3, 8, 6, 10, 3, 0, 3, 9, 10, 9, 3, -1},
    {10, 9, 4, 6, 10, 4, -1},
    // 160 to 175
    {4, 9, 5, 7, 6, 11, -1}, {0, 8, 3, 4, 9, 5, 11, 7, 6, -1}, {5, 0, 1, 5, 4, 0, 7, 6, 11, -1},
    {11, 7, 6, 8, 3, 4, 3, 5, 4, 3, 1, 5, -1}, {9, 5, 4, 10, 1, 2, 7, 6, 11, -1},
    {6, 11, 7, 1, 2, 10, 0, 8, 3, 4, 9, 5, -1}, {7, 6, 11, 5, 4, 10, 4, 2, 10, 4, 0, 2, -1},
    {3, 4, 8, 3, 5, 4, 3, 2, 5, 10, 5, 2, 11, 7, 6, -1}, {7, 2, 3, 7, 6, 2, 5, 4, 9, -1},
    {9, 5, 4, 0, 8, 6, 0, 6, 2, 6, 8, 7, -1}, {3, 6, 2, 3, 7, 6, 1, 5, 0, 5, 4, 0, -1},
    {6, 2, 8, 6, 8, 7, 2, 1, 8, 4, 8, 5, 1, 5, 8, -1}, {9, 5, 4, 10, 1, 6, 1, 7, 6, 1, 3, 7, -1},
    {1, 6, 10, 1, 7, 6, 1, 0, 7, 8, 7, 0, 9, 5, 4, -1},
    {4, 0, 10, 4, 10, 5, 0, 3, 10, 6, 10, 7, 3, 7, 10, -1},
    {7, 6, 10, 7, 10, 8, 5, 4, 10, 4, 8, 10, -1},
    // 176 to 191
    {6, 9, 5, 6, 11, 9, 11, 8, 9, -1}, {3, 6, 11, 0, 6, 3, 0, 5, 6, 0, 9, 5, -1},
    {0, 11, 8, 0, 5, 11, 0, 1, 5, 5, 6, 11, -1}, {6, 11, 3, 6, 3, 5, 5, 3, 1, -1},
    {1, 2, 10, 9, 5, 11, 9, 11, 8, 11, 5, 6, -1},
    {0, 11, 3, 0, 6, 11, 0, 9, 6, 5, 6, 9, 1, 2, 10, -1},
    {11, 8, 5, 11, 5, 6, 8, 0, 5, 10, 5, 2, 0, 2, 5, -1},
    {6, 11, 3, 6, 3, 5, 2, 10, 3, 10, 5, 3, -1}, {5, 8, 9, 5, 2, 8, 5, 6, 2, 3, 8, 2, -1},
    {9, 5, 6, 9, 6, 0, 0, 6, 2, -1}, {1, 5, 8, 1, 8, 0, 5, 6, 8, 3, 8, 2, 6, 2, 8, -1},
    {1, 5, 6, 2, 1, 6, -1}, {1, 3, 6, 1, 6, 10, 3, 8, 6, 5, 6, 9, 8, 9, 6, -1},
    {10, 1, 0, 10, 0, 6, 9, 5, 0, 5, 6, 0, -1}, {0, 3, 8, 5, 6, 10, -1}, {10, 5, 6, -1},
    // 192 to 207
    {11, 5, 10, 7, 5, 11, -1}, {11, 5, 10, 11, 7, 5, 8, 3, 0, -1},
    {5, 11, 7, 5, 10, 11, 1, 9, 0, -1}, {10, 7, 5, 10, 11, 7, 9, 8, 1, 8, 3, 1, -1},
    {11, 1, 2, 11, 7, 1, 7, 5, 1, -1}, {0, 8, 3, 1, 2, 7, 1, 7, 5, 7, 2, 11, -1},
    {9, 7, 5, 9, 2, 7, 9, 0, 2, 2, 11, 7, -1}, {7, 5, 2, 7, 2, 11, 5, 9, 2, 3, 2, 8, 9, 8, 2, -1},
    {2, 5, 10, 2, 3, 5, 3, 7, 5, -1}, {8, 2, 0, 8, 5, 2, 8, 7, 5, 10, 2, 5, -1},
    {9, 0, 1, 5, 10, 3, 5, 3, 7, 3, 10, 2, -1}, {9, 8, 2, 9, 2, 1, 8, 7, 2, 10, 2, 5, 7, 5, 2, -1},
    {1, 3, 5, 3, 7, 5, -1}, {0, 8, 7, 0, 7, 1, 1, 7, 5, -1}, {9, 0, 3, 9, 3, 5, 5, 3, 7, -1},
    {9, 8, 7, 5, 9, 7, -1},
    // 208 to 223
    {5, 8, 4, 5, 10, 8, 10, 11, 8, -1}, {5, 0, 4, 5, 11, 0, 5, 10, 11, 11, 3, 0, -1},
    {0, 1, 9, 8, 4, 10, 8, 10, 11, 10, 4, 5, -1},
    {10, 11, 4, 10, 4, 5, 11, 3, 4, 9, 4, 1, 3, 1, 4, -1},
    {2, 5, 1, 2, 8, 5, 2, 11, 8, 4, 5, 8, -1},
    {0, 4, 11, 0, 11, 3, 4, 5, 11, 2, 11, 1, 5, 1, 11, -1},
    {0, 2, 5, 0, 5, 9, 2, 11, 5, 4, 5, 8, 11, 8, 5, -1}, {9, 4, 5, 2, 11, 3, -1},
    {2, 5, 10, 3, 5, 2, 3, 4, 5, 3, 8, 4, -1}, {5, 10, 2, 5, 2, 4, 4, 2, 0, -1},
    {3, 10, 2, 3, 5, 10, 3, 8, 5, 4, 5, 8, 0, 1, 9, -1}, {5, 10, 2, 5, 2, 4, 1, 9, 2, 9, 4, 2, -1},
    {8, 4, 5, 8, 5, 3, 3, 5, 1, -1}, {0, 4, 5, 1, 0, 5, -1},
    {8, 4, 5, 8, 5, 3, 9, 0, 5, 0, 3, 5, -1}, {9, 4, 5, -1},
    // 224 to 239
    {4, 11, 7, 4, 9, 11, 9, 10, 11, -1}, {0, 8, 3, 4, 9, 7, 9, 11, 7, 9, 10, 11, -1},
    {1, 10, 11, 1, 11, 4, 1, 4, 0, 7, 4, 11, -1},
    {3, 1, 4, 3, 4, 8, 1, 10, 4, 7, 4, 11, 10, 11, 4, -1},
    {4, 11, 7, 9, 11, 4, 9, 2, 11, 9, 1, 2, -1},
    {9, 7, 4, 9, 11, 7, 9, 1, 11, 2, 11, 1, 0, 8, 3, -1}, {11, 7, 4, 11, 4, 2, 2, 4, 0, -1},
    {11, 7, 4, 11, 4, 2, 8, 3, 4, 3, 2, 4, -1}, {2, 9, 10, 2, 7, 9, 2, 3, 7, 7, 4, 9, -1},
    {9, 10, 7, 9, 7, 4, 10, 2, 7, 8, 7, 0, 2, 0, 7, -1},
    {3, 7, 10, 3, 10, 2, 7, 4, 10, 1, 10, 0, 4, 0, 10, -1}, {1, 10, 2, 8, 7, 4, -1},
    {4, 9, 1, 4, 1, 7, 7, 1, 3, -1}, {4, 9, 1, 4, 1, 7, 0, 8, 1, 8, 7, 1, -1},
    {4, 0, 3, 7, 4, 3, -1}, {4, 8, 7, -1},
    // 240 to 255
    {9, 10, 8, 10, 11, 8, -1}, {3, 0, 9, 3, 9, 11, 11, 9, 10, -1},
    {0, 1, 10, 0, 10, 8, 8, 10, 11, -1}, {3, 1, 10, 11, 3, 10, -1},
    {1, 2, 11, 1, 11, 9, 9, 11, 8, -1}, {3, 0, 9, 3, 9, 11, 1, 2, 9, 2, 11, 9, -1},
    {0, 2, 11, 8, 0, 11, -1}, {3, 2, 11, -1}, {2, 3, 8, 2, 8, 10, 10, 8, 9, -1},
    {9, 10, 2, 0, 9, 2, -1}, {2, 3, 8, 2, 8, 10, 0, 1, 8, 1, 10, 8, -1}, {1, 10, 2, -1},
    {1, 3, 8, 9, 1, 8, -1}, {0, 9, 1, -1}, {0, 3, 8, -1}, {-1},
};

namespace {

// Eight lanes of a lattice row. GCC's vector types compile to pairs of SSE operations by
// default and to AVX where a function is built for it; may_alias lets them load from the rows'
// float arrays. Helpers are always inlined so each clone of a kernel keeps its own vectors.
typedef float Lanes __attribute__((vector_size(32), __may_alias__));
typedef int32_t LaneMask __attribute__((vector_size(32), __may_alias__));
typedef float Half __attribute__((vector_size(16), __may_alias__));
constexpr int32_t laneCount = 8;
// A lattice row's floats, padding included: CubeGrid::rowFloats.
constexpr int32_t rowLength = 64;
#define LANES_INLINE inline __attribute__((always_inline))
// The helpers pass eight-lane vectors by value, which GCC notes changes the ABI without AVX; they
// never exist out of line, so there is no ABI to change.
#pragma GCC diagnostic ignored "-Wpsabi"
// The kernels are built for AVX2 and for any x86-64, picked when the program loads; neither may
// contract into FMA (the arithmetic must stay the same to the bit).
#if defined(__x86_64__) && !defined(__clang__)
#define LANES_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LANES_CLONES
#endif

// Unaligned: a ball's groups start wherever its chord does.
LANES_INLINE Lanes load(const float* p)
{
    Lanes x;
    std::memcpy(&x, p, sizeof(x));
    return x;
}
LANES_INLINE void store(float* p, Lanes x) { std::memcpy(p, &x, sizeof(x)); }

LANES_INLINE Half lowHalf(Lanes x) { return __builtin_shufflevector(x, x, 0, 1, 2, 3); }
LANES_INLINE Half highHalf(Lanes x) { return __builtin_shufflevector(x, x, 4, 5, 6, 7); }

LANES_INLINE Lanes squareRoot(Lanes x)
{
#if defined(__SSE2__)
    const Half low = Half(_mm_sqrt_ps(__m128(lowHalf(x))));
    const Half high = Half(_mm_sqrt_ps(__m128(highHalf(x))));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    Lanes root;
    for (int32_t l = 0; l < laneCount; ++l)
        root[l] = std::sqrt(x[l]);
    return root;
#endif
}

// Bit l set when lane l of x is below level (false for NaN, as `level > x` is).
LANES_INLINE uint32_t belowBits(Lanes x, float level)
{
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(level);
    return uint32_t(_mm_movemask_ps(_mm_cmplt_ps(__m128(lowHalf(x)), limit)))
           | uint32_t(_mm_movemask_ps(_mm_cmplt_ps(__m128(highHalf(x)), limit))) << 4;
#else
    uint32_t bits = 0;
    for (int32_t l = 0; l < laneCount; ++l)
        bits |= uint32_t(x[l] < level) << l;
    return bits;
#endif
}

// Point indices are clamped as floats before they become integers: a far ball's bounds may not
// fit an int.
inline int32_t clampIndex(float x, int32_t lowest, int32_t highest)
{
    return x <= float(lowest) ? lowest : x >= float(highest) ? highest : int32_t(x);
}

// The vertices of the crossed edges (the bits of cuts) from point k of row a to point
// k + step of row b (step 1 along a row, 0 between rows), a's points at (xy, z[k]) and b's at
// (xy2, z[k + step]): position and gradient interpolated at u = (iso − vA) / (vB − vA), always
// from the edge's lower end. A row is its value and x, y, z gradient arrays, rowLength each.
void rowEdges(const float* a, const float* b, int32_t step, uint64_t cuts, const float xy[2],
              const float xy2[2], const float* z, float iso, float* slots)
{
    for (; cuts != 0; cuts &= cuts - 1) {
        const int32_t k = __builtin_ctzll(cuts), m = k + step;
        const float u = (iso - a[k]) / (b[m] - a[k]);
        const float pa[3] = {xy[0], xy[1], z[k]}, pb[3] = {xy2[0], xy2[1], z[m]};
        float* vertex = slots + k * 6;
        for (int32_t c = 0; c < 3; ++c) {
            vertex[c] = pa[c] + (pb[c] - pa[c]) * u;
            const float ga = a[(c + 1) * rowLength + k], gb = b[(c + 1) * rowLength + m];
            vertex[3 + c] = ga + (gb - ga) * u;
        }
    }
}

// One ball over its rows of the field, set up by CubeGrid::addBall. The field is the grid's
// rows: value, x, y and z gradient, rowFloats floats each, points rows a plane.
struct BallRows {
    float* field;
    const float* coordinates;
    int32_t points;
    int32_t from[3], to[3];
    float centre[3];
    float strength, radius, radiusSquared, perCell, half;
};

// Per-point arithmetic as the tests' plain transcription has it, to the bit: a value that
// rounded differently could put a corner on the other side of the iso level.
LANES_CLONES void addBallRows(const BallRows& b)
{
    const int32_t rowStride = 4 * rowLength, n = b.points - 1;
    const float radius = b.radius, rr = b.radiusSquared;
    // Scalars meet vectors directly below (GCC spreads them over the lanes in the clone's own
    // instructions; a helper returning a spread vector was built for plain x86-64 only).
    const float s = b.strength, s15 = b.strength * 1.5f, third = radius * 0.33333334f;
    const float inverse = 1.0f / radius, nearScale = 3.0f / rr;
    const Lanes zero = {};
    float* const field = b.field;
    const LaneMask lane = LaneMask{0, 1, 2, 3, 4, 5, 6, 7};
    // z offsets and their squares are the same on every row of the ball.
    alignas(32) float dzRow[rowLength], dz2Row[rowLength];
    for (int32_t k = 0; k < rowLength; ++k) {
        dzRow[k] = b.coordinates[k] - b.centre[2];
        dz2Row[k] = dzRow[k] * dzRow[k];
    }
    struct Group {
        int32_t offset, k, lanes; // lanes from k on inside the chord
        float dy, dxy;
    } group[rowLength * (rowLength / laneCount)];
    // Chords of the ball along y and z are widened by a thousandth of a cell against rounding;
    // the per-point test is exact, the chords only keep the loops short.
    const float slack = 0.001f;
    for (int32_t i = b.from[0]; i < b.to[0]; ++i) {
        const float dx = b.coordinates[i] - b.centre[0];
        const float disc = rr - dx * dx;
        if (disc < 0.0f)
            continue;
        const float v = std::sqrt(disc);
        const int32_t j0 = std::max(b.from[1], clampIndex((b.centre[1] - v) * b.perCell + b.half - slack, 0, n));
        const int32_t j1 = std::min(b.to[1], clampIndex((b.centre[1] + v) * b.perCell + b.half + slack + 1, 0, n + 1));
        // The plane's lane groups are listed first, then worked through in one loop: a loop per
        // row (one to three groups) mispredicted its exit on every row and left each row's
        // square roots and divisions waiting on the last.
        int32_t groups = 0;
        for (int32_t j = j0; j < j1; ++j) {
            const float dy = b.coordinates[j] - b.centre[1];
            const float dxy = dx * dx + dy * dy;
            const float rest = rr - dxy;
            if (rest < 0.0f) // every point of the row has q ≥ dxy > r²
                continue;
            const float w = std::sqrt(rest);
            const int32_t k0 = std::max(b.from[2], clampIndex((b.centre[2] - w) * b.perCell + b.half - slack, 0, n));
            const int32_t k1 = std::min(b.to[2], clampIndex((b.centre[2] + w) * b.perCell + b.half + slack + 1, 0, n + 1));
            // Groups start at the chord, unaligned; the last may reach past it into the row's
            // padding (k0 + 8·groups ≤ k1 + 7 ≤ rowLength) and takes nothing there.
            const int32_t start = (i * b.points + j) * rowStride;
            for (int32_t k = k0; k < k1; k += laneCount)
                group[groups++] = {start + k, k, k1 - k, dy, dxy};
        }
        for (int32_t g = 0; g < groups; ++g) {
            const Group& at = group[g];
            const Lanes q = at.dxy + load(dz2Row + at.k);
            const Lanes d = squareRoot(q);
            // d < r also holds q ≤ r²: a q above it has a square root of at least r.
            const LaneMask take = (lane < at.lanes) & (d < radius);
            const Lanes t = 1.0f - d * inverse;
            const Lanes f = d < third ? (1.0f - q * nearScale) * s : s15 * t * t;
            float* row = field + at.offset;
            // Adding 0 where a point takes nothing keeps its value (up to the sign of 0).
            store(row, load(row) + (take ? f : zero));
            // r / q overflows only with the centre (all but) on the point: no gradient there.
            const Lanes slope = radius / q;
            const Lanes gradient = take & (slope <= FLT_MAX) ? slope : zero;
            float* gx = row + rowLength;
            store(gx, load(gx) + dx * gradient);
            store(gx + rowLength, load(gx + rowLength) + at.dy * gradient);
            store(gx + 2 * rowLength, load(gx + 2 * rowLength) + load(dzRow + at.k) * gradient);
        }
    }
}

// The rows of planes [low₀, high₀), rows [low₁, high₁) multiplied by f over [low₂, high₂) in
// whole lane groups (points beyond the bounds are 0 and stay 0); f = 0 writes zeros.
LANES_CLONES void scaleRows(float* field, int32_t points, const int32_t low[3],
                           const int32_t high[3], float f)
{
    const int32_t k0 = low[2] & ~(laneCount - 1), k1 = high[2];
    for (int32_t i = low[0]; i < high[0]; ++i)
        for (int32_t j = low[1]; j < high[1]; ++j) {
            float* row = field + size_t(i * points + j) * 4 * rowLength;
            for (int32_t a = 0; a < 4; ++a, row += rowLength)
                for (int32_t k = k0; k < k1; k += laneCount)
                    store(row + k, f == 0.0f ? Lanes{} : load(row + k) * f);
        }
}

// Each row's below-iso bits into below[i · points + j] (bits of the padding cleared).
LANES_CLONES void classifyRows(const float* field, uint64_t* below, int32_t points, int32_t i0,
                              int32_t i1, int32_t j0, int32_t j1, float iso)
{
    const uint64_t pointBits = (uint64_t(1) << points) - 1;
    for (int32_t i = i0; i < i1; ++i)
        for (int32_t j = j0; j < j1; ++j) {
            const float* value = field + size_t(i * points + j) * 4 * rowLength;
            uint64_t bits = 0;
            for (int32_t k = 0; k < rowLength; k += laneCount)
                bits |= uint64_t(belowBits(load(value + k), iso)) << k;
            below[i * points + j] = bits & pointBits;
        }
}

// Corner pairs in the order of the cube index: bits (k, k+1) of a row word give corners (0, 1),
// (4, 5) directly and (3, 2), (7, 6) swapped.
const uint32_t swappedPair[4] = {0, 2, 1, 3};

} // namespace

void CubeGrid::layout(float gridSize)
{
    cells = defaultCells;
    size = gridSize;
    const int32_t n = points();
    gridPointCount = n * n * n;
    cubeCount = cells * cells * cells;
    vertexCapacity = gridPointCount * 36;
    vertexCount = triangleCount = 0;
    // Fresh vectors rather than assign: the old arrays are freed, not kept at their capacity.
    rows = std::vector<Row>(size_t(n * n));
    std::fill(coordinates, coordinates + rowFloats, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        coordinates[i] = size * float(i) / float(cells) - size / 2;
    below = std::vector<uint64_t>(size_t(n * n));
    const size_t slots = size_t(n * rowFloats * floatsPerVertex);
    for (int32_t s = 0; s < 2; ++s) {
        zEdges[s] = std::vector<float>(slots);
        yEdges[s] = std::vector<float>(slots);
    }
    xEdges = std::vector<float>(slots);
    std::fill(low, low + 3, 0);
    std::fill(high, high + 3, 0);
}

bool CubeGrid::create(float gridSize, float iso)
{
    unmap();
    layout(gridSize);
    isoLevel = iso;
    Ref<VertexBuffer> buffer(new VertexBuffer());
    buffer->stride = vertexBytes;
    buffer->addAttribute(SemanticPosition, 0, 3);
    buffer->addAttribute(SemanticNormal, 12, 3);
    const GLsizeiptr bytes = GLsizeiptr(vertexCapacity) * vertexBytes;
    bool made = buffer->create();
    if (made) {
        buffer->bind();
        buffer->bufferData(StreamDraw, bytes, nullptr);
        made = buffer->storeSize() == bytes;
        buffer->unbind();
    }
    if (!made) {
        Log::instance()->printf("CubeGrid: unable to create a vertex buffer of %lld bytes",
                                static_cast<long long>(bytes));
        vertexBuffer = nullptr;
        return false;
    }
    vertexBuffer = buffer;
    return true;
}

void CubeGrid::scale(float f)
{
    if (rows.empty() || low[0] >= high[0] || f == 1.0f)
        return;
    const bool clear = f == 0.0f || !std::isfinite(f);
    scaleRows(reinterpret_cast<float*>(rows.data()), points(), low, high, clear ? 0.0f : f);
    if (clear) {
        std::fill(low, low + 3, 0);
        std::fill(high, high + 3, 0);
    }
}

void CubeGrid::addBall(const Vec3& centre, float strength, float radius)
{
    const float c[3] = {centre.x, centre.y, centre.z};
    const float rr = radius * radius;
    if (rows.empty() || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])
        || !std::isfinite(strength) || !(radius > 0.0f) || !std::isfinite(rr))
        return;
    const int32_t n = cells;
    const float h = size / float(n), e = float(n) / 2;
    int32_t from[3], to[3];
    for (int32_t a = 0; a < 3; ++a) {
        const float lowest = std::floor((c[a] - radius) / h + e);
        const float highest = std::ceil((c[a] + radius) / h + e) + 1;
        // Written as negations so a NaN bound (a degenerate size) also adds nothing.
        if (!(lowest <= float(n)) || !(highest > 0.0f))
            return;
        from[a] = clampIndex(lowest, 0, n);
        to[a] = clampIndex(highest, 0, n + 1);
    }
    if (low[0] >= high[0]) {
        std::copy(from, from + 3, low);
        std::copy(to, to + 3, high);
    } else {
        for (int32_t a = 0; a < 3; ++a)
            low[a] = std::min(low[a], from[a]), high[a] = std::max(high[a], to[a]);
    }

    static_assert(rowFloats == rowLength && sizeof(Row) == 4 * rowLength * sizeof(float),
                  "the ball kernel walks rows as four arrays of rowLength floats");
    BallRows ball = {reinterpret_cast<float*>(rows.data()), coordinates, points(), {}, {},
                     {c[0], c[1], c[2]}, strength, radius, rr, float(n) / size, e};
    std::copy(from, from + 3, ball.from);
    std::copy(to, to + 3, ball.to);
    addBallRows(ball);
}

void CubeGrid::classify(const Region& region, float iso)
{
    classifyRows(reinterpret_cast<const float*>(rows.data()), below.data(), points(), region.i0,
                 region.i1, region.j0, region.j1, iso);
}

const float* CubeGrid::rowData(int32_t i, int32_t j) const
{
    return reinterpret_cast<const float*>(&row(i, j));
}

void CubeGrid::planeEdges(const Region& region, int32_t i, int32_t slot, float iso)
{
    const uint64_t edgeBits = (uint64_t(1) << cells) - 1;
    for (int32_t j = region.j0; j < region.j1; ++j) {
        const float* a = rowData(i, j);
        const uint64_t bits = below[size_t(i * points() + j)];
        const float at[2] = {coordinates[i], coordinates[j]};
        const size_t slots = size_t(j * rowFloats) * floatsPerVertex;
        rowEdges(a, a, 1, (bits ^ (bits >> 1)) & edgeBits, at, at, coordinates, iso,
                 zEdges[slot].data() + slots);
        if (j + 1 < region.j1) {
            const float next[2] = {coordinates[i], coordinates[j + 1]};
            rowEdges(a, rowData(i, j + 1), 0, bits ^ below[size_t(i * points() + j + 1)], at,
                     next, coordinates, iso, yEdges[slot].data() + slots);
        }
    }
}

void CubeGrid::crossEdges(const Region& region, int32_t i, float iso)
{
    for (int32_t j = region.j0; j < region.j1; ++j) {
        const float at[2] = {coordinates[i], coordinates[j]};
        const float next[2] = {coordinates[i + 1], coordinates[j]};
        const uint64_t cuts = below[size_t(i * points() + j)] ^ below[size_t((i + 1) * points() + j)];
        rowEdges(rowData(i, j), rowData(i + 1, j), 0, cuts, at, next, coordinates, iso,
                 xEdges.data() + size_t(j * rowFloats) * floatsPerVertex);
    }
}

int32_t CubeGrid::emitSlab(const Region& region, int32_t i, int32_t slot, float*& out,
                           int32_t triangles, int32_t maxTriangles) const
{
    const uint64_t cubeBits = (uint64_t(1) << cells) - 1;
    const size_t rowSlots = size_t(rowFloats) * floatsPerVertex, next = floatsPerVertex;
    const float* zLow = zEdges[slot].data();
    const float* yLow = yEdges[slot].data();
    const float* zHigh = zEdges[1 - slot].data();
    const float* yHigh = yEdges[1 - slot].data();
    const float* x = xEdges.data();
    const uint64_t* planeLow = below.data() + size_t(i * points());
    const uint64_t* planeHigh = planeLow + points();
    for (int32_t j = region.j0; j + 1 < region.j1; ++j) {
        const uint64_t a = planeLow[j], b = planeLow[j + 1], c = planeHigh[j], d = planeHigh[j + 1];
        const uint64_t any = a | b | c | d, all = a & b & c & d;
        uint64_t mixed = (any | (any >> 1)) & ~(all & (all >> 1)) & cubeBits;
        if (mixed == 0)
            continue;
        // Each edge's slot at k = 0 for this row of cubes (edges 0-3 in the lower plane, 4-7 in
        // the upper, 8-11 between them); a cube at k adds k slots.
        const size_t at = size_t(j) * rowSlots, above = at + rowSlots;
        const float* edges[12] = {
            zLow + at,         yLow + at + next,  zLow + above,       yLow + at,
            zHigh + at,        yHigh + at + next, zHigh + above,      yHigh + at,
            x + at,            x + at + next,     x + above + next,   x + above,
        };
        for (; mixed != 0; mixed &= mixed - 1) {
            const int32_t k = __builtin_ctzll(mixed);
            const uint32_t index = uint32_t(a >> k & 3) | swappedPair[b >> k & 3] << 2
                                   | uint32_t(c >> k & 3) << 4 | swappedPair[d >> k & 3] << 6;
            const size_t offset = size_t(k) * floatsPerVertex;
            for (const int8_t* t = cubeTriangles[index]; *t >= 0; t += 3) {
                if (triangles == maxTriangles)
                    return triangles;
                // The table's winding reversed.
                std::memcpy(out, edges[t[0]] + offset, vertexBytes);
                std::memcpy(out + floatsPerVertex, edges[t[2]] + offset, vertexBytes);
                std::memcpy(out + 2 * floatsPerVertex, edges[t[1]] + offset, vertexBytes);
                out += 3 * floatsPerVertex;
                ++triangles;
            }
        }
    }
    return triangles;
}

int32_t CubeGrid::polygoniseInto(float iso, float* out, int32_t capacity)
{
    vertexCount = triangleCount = 0;
    // vertexCount + 3 < capacity before each triangle.
    const int32_t maxTriangles = capacity > 0 ? (capacity - 1) / 3 : 0;
    // Outside the bounds every point is 0: the cubes there are all below or all above.
    if (rows.empty() || !out || maxTriangles == 0 || low[0] >= high[0])
        return 0;
    const Region region = {std::max(low[0] - 1, 0), std::min(high[0] + 1, points()),
                           std::max(low[1] - 1, 0), std::min(high[1] + 1, points())};
    classify(region, iso);
    int32_t triangles = 0, slot = 0;
    planeEdges(region, region.i0, slot, iso);
    for (int32_t i = region.i0; i + 1 < region.i1 && triangles < maxTriangles; ++i) {
        planeEdges(region, i + 1, 1 - slot, iso);
        crossEdges(region, i, iso);
        triangles = emitSlab(region, i, slot, out, triangles, maxTriangles);
        slot = 1 - slot;
    }
    triangleCount = triangles;
    vertexCount = 3 * triangles;
    return vertexCount;
}

bool CubeGrid::map()
{
    if (mapped)
        return true;
    if (!vertexBuffer || vertexBuffer->name == 0)
        return false;
    // Room for all the capacity rule lets through, and never more than every cube's five
    // triangles.
    const int32_t capacity = std::min(vertexCapacity, gridPointCount * 36);
    const int32_t room = std::min(capacity > 0 ? (capacity - 1) / 3 * 3 : 0, cubeCount * 15);
    vertexCount = triangleCount = 0; // the orphaned store no longer holds them
    if (room == 0)
        return false;
    vertexBuffer->bind();
    mapped = static_cast<float*>(vertexBuffer->mapRange(
        0, GLsizeiptr(room) * vertexBytes,
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT));
    if (!mapped) {
        vertexBuffer->unbind();
        return false;
    }
    mappedCapacity = capacity;
    return true;
}

void CubeGrid::unmap()
{
    if (!mapped)
        return;
    if (vertexCount > 0)
        vertexBuffer->flushRange(0, GLsizeiptr(vertexCount) * vertexBytes);
    vertexBuffer->unmap();
    vertexBuffer->unbind();
    mapped = nullptr;
    mappedCapacity = 0;
}

void CubeGrid::polygonise(float iso)
{
    if (mapped)
        polygoniseInto(iso, mapped, std::min(vertexCapacity, mappedCapacity));
}

float CubeGrid::value(int32_t i, int32_t j, int32_t k) const { return row(i, j).value[k]; }

Vec3 CubeGrid::gradient(int32_t i, int32_t j, int32_t k) const
{
    const Row& r = row(i, j);
    return {r.gx[k], r.gy[k], r.gz[k]};
}

Vec3 CubeGrid::position(int32_t i, int32_t j, int32_t k) const
{
    return {coordinates[i], coordinates[j], coordinates[k]};
}

void CubeGridDrawable::draw(Device* device, float)
{
    if (grid && grid->vertexCount != 0)
        device->drawArrays(PrimitiveTriangles, 0, grid->vertexCount);
}
