#include <malloc.h>

#include "src/host/application.h"

int main(int argc, char** argv) {
  // Page bitmaps and encoded images are large, short-lived and made on several threads. Served
  // straight from the system, each goes back to it when freed; from the allocator's heaps they
  // would leave the process hundreds of megabytes larger after a long scroll.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  return pellam::RunApplication(argc, argv);
}
