/* A host written in C99: it links the library, adds a variation to a copy of
 * a corpus file, checks that the file holds it, and reads the reason of a
 * refused call from the thread's last-error code.
 *
 * usage: c_host CORPUS_FILE WORK_FILE        (exit 0 when all holds) */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define LAST_ERROR() ((long)GetLastError())
#define NOT_IN_FILE ((long)ERROR_NOT_FOUND)
#else
#define LAST_ERROR() ((long)errno)
#define NOT_IN_FILE ((long)ESRCH)
#endif

#include "fltsim.h"

/* The whole file, NUL-terminated; NULL when it cannot be read. */
static char* ReadAll(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  char* bytes = NULL;
  long length;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0 &&
      (bytes = malloc((size_t)length + 1)) != NULL) {
    *size = fread(bytes, 1, (size_t)length, file);
    bytes[*size] = '\0';
  }
  fclose(file);
  return bytes;
}

static int Fail(const char* what, long code) {
  fprintf(stderr, "c_host: %s (last error %ld)\n", what, code);
  return 1;
}

int main(int argc, char** argv) {
  size_t size = 0;
  char* bytes;
  FILE* copy;
  long code;
  const char* e = "";
  if (argc != 3) return Fail("usage: c_host CORPUS_FILE WORK_FILE", 0);

  bytes = ReadAll(argv[1], &size);
  if (bytes == NULL) return Fail("cannot read the corpus file", 0);
  copy = fopen(argv[2], "wb");
  if (copy == NULL || fwrite(bytes, 1, size, copy) != size || fclose(copy) != 0) {
    return Fail("cannot write the work file", 0);
  }
  free(bytes);

  if (AddFltSimEntry(argv[2], "C Host Livery", "c_host", NULL, NULL, NULL, "chost", e, e, e,
                     "N99CH", e, e, e, e, e, e, e, e, e, e, e, e, e, NULL) != 1) {
    return Fail("AddFltSimEntry failed", LAST_ERROR());
  }
  if ((code = LAST_ERROR()) != 0) return Fail("a call that succeeded left an error", code);
  bytes = ReadAll(argv[2], &size);
  if (bytes == NULL || strstr(bytes, "title=C Host Livery") == NULL) {
    return Fail("the file does not hold the new variation", 0);
  }
  free(bytes);

  if (DeleteFltSimEntry(argv[2], "No Such Livery") != 0) return Fail("deleted a missing title", 0);
  code = LAST_ERROR();
  if (code != NOT_IN_FILE) return Fail("the refusal gave the wrong reason", code);
  printf("refused DeleteFltSimEntry: last error %ld (%s)\n", code,
         code == NOT_IN_FILE ? "not in the file" : "?");
  return 0;
}
