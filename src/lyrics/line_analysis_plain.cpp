// The analysis of a line without the short routes for the usual line:
// every character through the full step. What the short routes must give.
#include <string>
#include <vector>

#include "lyrics/line_analysis.h"
#include "lyrics/line_analysis_steps.h"

namespace htonal {
namespace {

using namespace line_analysis;

// The body character by character, every character through the full
// step.
template <bool kClamp>
void AnalyseBodyPlain(std::string_view text, BodyOut& out) {
  BodyPos at;
  while (at.i < text.size()) AnalyseStep<kClamp>(text, at, out);
}

}  // namespace

LineText AnalyseLyricLinePlain(std::string_view text) {
  LineText line;
  AnalyseLineWith(text, line, [](std::string_view body, BodyOut& out) {
    if (body.size() <= static_cast<std::size_t>(kMaxUnitField)) {
      AnalyseBodyPlain<false>(body, out);
    } else {
      AnalyseBodyPlain<true>(body, out);
    }
  });
  return line;
}

}  // namespace htonal
