// The sweep of the save-path fault tests, shared by the Linux and the
// Windows one: every call of every step that a clean run made is failed in
// turn, with each error, and each write also after a short write; the file
// must then hold either the clean run's bytes (the save went another way)
// or its original ones, with the result saying which.
#ifndef FLTSIM_TESTS_SUPPORT_FAULT_SWEEP_H
#define FLTSIM_TESTS_SUPPORT_FAULT_SWEEP_H

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace fltsim::testing {

// What one run of a writing call gave.
template <size_t kSteps>
struct FaultOutcome {
  int result = -1;
  std::string bytes;              // the file afterwards
  std::array<int, kSteps> calls{};  // how often each step was reached
};

// `Fault` is the test's own: {step, occurrence, error, short_first}.
// `run(fault)` gives a FaultOutcome; `still_succeeds(fault)` whether the
// save is expected to get past that fault. Returns the faults injected.
template <typename Fault, typename Error, size_t kSteps, typename Run, typename StillSucceeds>
int SweepFaults(const FaultOutcome<kSteps>& clean, const std::string& original,
                const char* const (&step_names)[kSteps], size_t write_step,
                std::initializer_list<Error> errors, const Run& run,
                const StillSucceeds& still_succeeds) {
  using Step = decltype(Fault::step);
  int injected = 0;
  for (size_t step = 0; step < kSteps; ++step) {
    for (int occurrence = 1; occurrence <= clean.calls[step]; ++occurrence) {
      for (Error error : errors) {
        for (bool short_first : {false, true}) {
          if (short_first && step != write_step) continue;
          Fault fault{static_cast<Step>(step), occurrence, error, short_first};
          FaultOutcome<kSteps> faulty = run(fault);
          ++injected;
          std::string what = std::string(step_names[step]) + " #" + std::to_string(occurrence) +
                             " fails with " + std::to_string(error) +
                             (short_first ? " after a short write" : "");
          bool succeeds = still_succeeds(fault);
          EXPECT_EQ(faulty.result, succeeds ? 1 : 0) << what;
          EXPECT_EQ(faulty.bytes, succeeds ? clean.bytes : original) << what;
        }
      }
    }
  }
  return injected;
}

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_FAULT_SWEEP_H
