// "checked 1200 of 5000 files" on stderr while a long run reads a tree, for
// a person at a terminal; nothing at all for a script or a short run.
#ifndef FLTSIM_CLI_PROGRESS_LINE_H
#define FLTSIM_CLI_PROGRESS_LINE_H

#include <cstddef>

namespace fltsim::cli {

class ProgressLine {
 public:
  // Shown only when there are more than kShownFrom files and stderr is a
  // terminal.
  static constexpr size_t kShownFrom = 300;

  explicit ProgressLine(size_t total);
  ~ProgressLine();  // clears the line, so the report starts on a clean one
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // One more file done.
  void Step();

 private:
  size_t total_;
  size_t done_ = 0;
  bool shown_;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PROGRESS_LINE_H
