// fltsim_floor_process FILE OUTPUT: the floor (floor.h) as a program of its
// own, the yardstick for the command line, whose every call is a process.
// It reads OUTPUT (the bytes the measured command writes on FILE; a small
// read from the page cache, which the floor's process pays on top of the
// floor) and then does the floor's work on FILE. Exits 1 on any failure.
#include <cstdio>
#include <exception>
#include <string>

#include "floor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    std::string output = fltsim::bench::ReadWhole(argv[2]);
    fltsim::bench::ReadAndReplace(argv[1], &output);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fltsim_floor_process: %s\n", error.what());
    return 1;
  }
  return 0;
}
