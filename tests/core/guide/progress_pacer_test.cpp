#include "core/guide/progress_pacer.h"

#include <gtest/gtest.h>

namespace kestro::guide {
namespace {

using std::chrono::milliseconds;

TEST(ProgressPacerTest, PassesChangesAndQuietSpellsOnly) {
  struct Step {
    int at_ms;
    const char* phase;
    int percentage;
    bool passes;
  };
  const Step steps[] = {
      {0, "epg", 70, true},         // the first report
      {1, "epg", 70, false},        // the same line of the dialog, at once
      {249, "epg", 70, false},      // still inside the quiet spell
      {250, "epg", 70, true},       // a quiet spell over: the counter moves on
      {251, "epg", 71, true},       // a new percentage
      {252, "complete", 71, true},  // a new phase, however soon
      {253, "error", 0, true},
  };
  ProgressPacer pacer;
  const auto start = ProgressPacer::Clock::time_point{} + milliseconds(1000);
  for (const Step& s : steps) {
    GuideProgress p;
    p.phase = s.phase;
    p.percentage = s.percentage;
    EXPECT_EQ(pacer.pass(p, start + milliseconds(s.at_ms)), s.passes) << s.at_ms << " ms";
  }
}

TEST(ProgressPacerTest, ABurstOfSavingReportsCrossesOncePerPercentage) {
  ProgressPacer pacer;
  const auto now = ProgressPacer::Clock::now();
  int passed = 0;
  GuideProgress p;
  p.phase = "epg";
  for (int saved = 25; saved <= 10000; saved += 25) {
    p.percentage = 70 + saved * 25 / 10000;
    passed += pacer.pass(p, now) ? 1 : 0;
  }
  p.phase = "complete";
  p.percentage = 100;
  EXPECT_TRUE(pacer.pass(p, now));
  EXPECT_EQ(passed, 26);  // 70 to 95
}

}  // namespace
}  // namespace kestro::guide
