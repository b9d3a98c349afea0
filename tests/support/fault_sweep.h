// The sweep of the save-path fault tests, shared by the Linux and the
// Windows one: every call of every step that a clean run made is failed in
// turn, with each error, and each write also after a short write; the file
// must then hold either the clean run's bytes (the call worked around the
// fault) or its original ones, with the result saying which.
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

// What a fault must lead to: the call fails, or it gets past the fault; or
// either, where which one depends on where in the call the fault strikes
// (a lock that cannot be taken is left to the read; the check before it
// fails the call), as long as the file matches the result.
enum class Expect { kFails, kSucceeds, kEither };

// `Fault` is the test's own: {step, occurrence, error, short_first}.
// `run(fault)` gives a FaultOutcome, whose result is 1 for success;
// `expect(fault)` what the call must do. Returns the faults injected.
template <typename Fault, typename Error, size_t kSteps, typename Run, typename ExpectOf>
int SweepFaults(const FaultOutcome<kSteps>& clean, const std::string& original,
                const char* const (&step_names)[kSteps], size_t write_step,
                std::initializer_list<Error> errors, const Run& run, const ExpectOf& expect) {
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
          bool succeeded = faulty.result == 1;
          Expect expected = expect(fault);
          if (expected != Expect::kEither) {
            EXPECT_EQ(succeeded, expected == Expect::kSucceeds) << what;
          }
          EXPECT_EQ(faulty.bytes, succeeded ? clean.bytes : original) << what;
        }
      }
    }
  }
  return injected;
}

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_FAULT_SWEEP_H
