/* Measures the host's side of each pdftile request, for the host benchmark: loaded with
 * LD_PRELOAD into the program, it notes when the host first asks a request for its URI (the start
 * of the scheme handler) and, when the host finishes that request with a response, appends
 * "{microseconds}\t{uri}" to the file named by PELLAM_TILE_TIMING_LOG. Main thread only, like
 * the calls it wraps. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitURISchemeResponse WebKitURISchemeResponse;

enum { kSlots = 4096 };
static struct {
  const void* request;
  double start;
  char uri[256];
} slots[kSlots];

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int slot_of(const void* request) {
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].request == request)
      return i;
  return -1;
}

const char* webkit_uri_scheme_request_get_uri(WebKitURISchemeRequest* request) {
  static const char* (*real)(WebKitURISchemeRequest*);
  if (!real)
    real = (const char* (*)(WebKitURISchemeRequest*))dlsym(RTLD_NEXT, __func__);
  double start = now_us();
  const char* uri = real(request);
  if (uri && strncmp(uri, "pdftile:", 8) == 0 && slot_of(request) < 0) {
    int free_slot = slot_of(NULL);
    if (free_slot >= 0) {
      slots[free_slot].request = request;
      slots[free_slot].start = start;
      snprintf(slots[free_slot].uri, sizeof slots[free_slot].uri, "%s", uri);
    }
  }
  return uri;
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
  static void (*real)(WebKitURISchemeRequest*, WebKitURISchemeResponse*);
  if (!real)
    real = (void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*))dlsym(RTLD_NEXT, __func__);
  real(request, response);
  double end = now_us();
  int slot = slot_of(request);
  const char* path = getenv("PELLAM_TILE_TIMING_LOG");
  if (slot < 0 || !path)
    return;
  FILE* log = fopen(path, "a");
  if (log) {
    fprintf(log, "%.1f\t%s\n", end - slots[slot].start, slots[slot].uri);
    fclose(log);
  }
  slots[slot].request = NULL;
}
