#include "progress_line.h"

#include <cstdio>

#include "console.h"

namespace fltsim::cli {
namespace {

// Often enough to look alive, rarely enough to cost nothing.
constexpr size_t kEvery = 100;

}  // namespace

ProgressLine::ProgressLine(size_t total)
    : total_(total), shown_(total > kShownFrom && StandardErrorIsTerminal()) {}

ProgressLine::~ProgressLine() {
  // Blanks rather than a terminal control sequence: every console clears
  // the line this way.
  if (shown_) std::fprintf(stderr, "\r%60s\r", "");
}

void ProgressLine::Step() {
  ++done_;
  if (!shown_ || (done_ % kEvery != 0 && done_ != total_)) return;
  std::fprintf(stderr, "\rfltsim: checked %zu of %zu files", done_, total_);
  std::fflush(stderr);
}

}  // namespace fltsim::cli
