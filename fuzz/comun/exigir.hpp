// A property that a fuzz target checks: when it does not hold, the input that
// broke it is kept by the fuzzer (abort) and the message says which one.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define LUMO_EXIGIR(condicion, que)                                                  \
  do {                                                                               \
    if (!(condicion)) {                                                              \
      std::fprintf(stderr, "No se cumple: %s (%s:%d)\n", que, __FILE__, __LINE__); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)
