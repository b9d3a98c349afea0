#include "unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fltsim::cli {
namespace {

constexpr size_t kContext = 3;
// Beyond this many differing lines the shortest edit script costs too much
// memory to find; the changed middle is then shown as one replacement, which
// is just as correct for `patch`.
constexpr std::ptrdiff_t kMaxEditDistance = 2000;

struct Line {
  std::string_view text;  // without its LF
  bool ends_with_newline;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(start), false});
      break;
    }
    lines.push_back({text.substr(start, end - start), true});
    start = end + 1;
  }
  return lines;
}

bool SameLine(const Line& a, const Line& b) {
  return a.text == b.text && a.ends_with_newline == b.ends_with_newline;
}

enum class Op { kKeep, kRemove, kAdd };

// The shortest edit script turning a[0..n) into b[0..m) (Myers' greedy
// algorithm), or an empty result when it is longer than kMaxEditDistance.
std::vector<Op> ShortestEditScript(const std::vector<Line>& a, const std::vector<Line>& b,
                                   bool* found) {
  const auto n = static_cast<std::ptrdiff_t>(a.size());
  const auto m = static_cast<std::ptrdiff_t>(b.size());
  const std::ptrdiff_t max = std::min<std::ptrdiff_t>(n + m, kMaxEditDistance);
  const std::ptrdiff_t offset = max + 1;
  // v[k + offset]: the furthest x reached on diagonal k.
  std::vector<std::ptrdiff_t> v(static_cast<size_t>(2 * max + 3), 0);
  auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return v[static_cast<size_t>(k + offset)]; };
  // trace[d]: v on diagonals -d..d as it stood before step d.
  std::vector<std::vector<std::ptrdiff_t>> trace;
  *found = false;
  std::ptrdiff_t final_d = -1;
  for (std::ptrdiff_t d = 0; d <= max && final_d < 0; ++d) {
    trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && SameLine(a[static_cast<size_t>(x)], b[static_cast<size_t>(y)])) {
        ++x;
        ++y;
      }
      at(k) = x;
      if (x >= n && y >= m) {
        final_d = d;
        break;
      }
    }
  }
  if (final_d < 0) return {};
  *found = true;

  // Walk the trace back from the end to recover the script.
  std::vector<Op> script;
  std::ptrdiff_t x = n;
  std::ptrdiff_t y = m;
  for (std::ptrdiff_t d = final_d; d > 0; --d) {
    const std::vector<std::ptrdiff_t>& row = trace[static_cast<size_t>(d)];
    auto before = [&](std::ptrdiff_t k) { return row[static_cast<size_t>(k + d)]; };
    std::ptrdiff_t k = x - y;
    bool down = (k == -d || (k != d && before(k - 1) < before(k + 1)));
    std::ptrdiff_t previous_k = down ? k + 1 : k - 1;
    std::ptrdiff_t previous_x = before(previous_k);
    std::ptrdiff_t previous_y = previous_x - previous_k;
    while (x > previous_x && y > previous_y) {
      script.push_back(Op::kKeep);
      --x;
      --y;
    }
    script.push_back(down ? Op::kAdd : Op::kRemove);
    x = previous_x;
    y = previous_y;
  }
  while (x > 0 && y > 0) {
    script.push_back(Op::kKeep);
    --x;
    --y;
  }
  std::reverse(script.begin(), script.end());
  return script;
}

// Every line of a removed, then every line of b added, keeping the common
// start and end.
std::vector<Op> ReplacementScript(const std::vector<Line>& a, const std::vector<Line>& b) {
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && SameLine(a[prefix], b[prefix])) ++prefix;
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         SameLine(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix])) {
    ++suffix;
  }
  std::vector<Op> script(prefix, Op::kKeep);
  script.insert(script.end(), a.size() - prefix - suffix, Op::kRemove);
  script.insert(script.end(), b.size() - prefix - suffix, Op::kAdd);
  script.insert(script.end(), suffix, Op::kKeep);
  return script;
}

void AppendLine(std::string* out, char mark, const Line& line) {
  out->push_back(mark);
  out->append(line.text);
  out->push_back('\n');
  if (!line.ends_with_newline) out->append("\\ No newline at end of file\n");
}

// "start,count" as a hunk header gives it: an empty range names the line
// before it.
std::string Range(size_t start, size_t count) {
  size_t shown = count == 0 ? start : start + 1;
  return std::to_string(shown) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, std::string_view label) {
  if (before == after) return {};
  std::vector<Line> a = SplitLines(before);
  std::vector<Line> b = SplitLines(after);
  bool found = false;
  std::vector<Op> script = ShortestEditScript(a, b, &found);
  if (!found) script = ReplacementScript(a, b);

  std::string out;
  out.append("--- ").append(label).append("\n");
  out.append("+++ ").append(label).append("\n");

  // Positions in a and b of every step of the script.
  std::vector<size_t> a_at(script.size() + 1);
  std::vector<size_t> b_at(script.size() + 1);
  for (size_t i = 0; i < script.size(); ++i) {
    a_at[i + 1] = a_at[i] + (script[i] != Op::kAdd ? 1 : 0);
    b_at[i + 1] = b_at[i] + (script[i] != Op::kRemove ? 1 : 0);
  }

  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == Op::kKeep) {
      ++i;
      continue;
    }
    // A hunk: from kContext lines before this change to kContext lines after
    // the last change that lies within 2 * kContext kept lines of the next.
    size_t begin = i >= kContext ? i - kContext : 0;
    size_t end = i;
    size_t kept_run = 0;
    for (size_t j = i; j < script.size(); ++j) {
      if (script[j] == Op::kKeep) {
        if (++kept_run > 2 * kContext) break;
      } else {
        kept_run = 0;
        end = j + 1;
      }
    }
    size_t stop = std::min(script.size(), end + kContext);
    out.append("@@ -")
        .append(Range(a_at[begin], a_at[stop] - a_at[begin]))
        .append(" +")
        .append(Range(b_at[begin], b_at[stop] - b_at[begin]))
        .append(" @@\n");
    for (size_t j = begin; j < stop; ++j) {
      switch (script[j]) {
        case Op::kKeep: AppendLine(&out, ' ', a[a_at[j]]); break;
        case Op::kRemove: AppendLine(&out, '-', a[a_at[j]]); break;
        case Op::kAdd: AppendLine(&out, '+', b[b_at[j]]); break;
      }
    }
    i = stop;
  }
  return out;
}

}  // namespace fltsim::cli
