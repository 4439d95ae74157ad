// Program start: for now the program only reports its version; the application grows here.
#include <cstdio>
#include <cstring>

#include "ordilan_version.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") != 0) {
    std::fprintf(stderr, "usage: ordilan [--version]\n");
    return 2;
  }
  std::printf("ordilan %s\n", ORDILAN_VERSION);
  return 0;
}
