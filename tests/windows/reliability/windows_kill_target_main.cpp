// A host process for the kill loop: adds and deletes one variation of one
// file, over and over, until it is killed.
//
// usage: fltsim_windows_kill_target PATH TITLE
#include <windows.h>

#include "fltsim.h"
#include "windows/reliability/windows_reliability_support.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  for (;;) {
    (void)fltsim::testing::AddTitle(argv[1], argv[2]);
    (void)::DeleteFltSimEntry(argv[1], argv[2]);
  }
}
