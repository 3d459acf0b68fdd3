// A whole visit on the virtual clock with the sysop's trace on: it holds the
// bytes the caller got, the keys the door took, the terminal's answers and
// the drop file, each at the door clock's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/trace_events.h"
#include "support/visit_fixture.h"

namespace vexlot {
namespace {

using quorel::TraceEvent;
using quorel::TraceKind;
using testing::VisitFixture;

TEST(TraceVisit, HoldsTheWireTheKeysTheProbesAnswersAndTheDropFile) {
  const quorel::LocalTime start = quorel::makeLocalTime(2026, 12, 22, 14, 30, 0);
  VisitFixture v(VEXLOT_SOURCE_DIR "/assets", start);
  quorel::testing::TraceEvents trace;
  v.door.attachTrace(&trace);
  v.answer("<Any Key>", " ")
      .answer("<Any Key>", " ")
      .answer("Play or Quit", "q")
      .answer("<More>", " ");
  ASSERT_EQ(v.run(), 0);
  ASSERT_EQ(v.answersGiven(), 4u) << v.finalView().dump();

  EXPECT_EQ(trace.joined(TraceKind::kOut), v.link.sent()) << "every byte the caller got";
  EXPECT_EQ(trace.joined(TraceKind::kKey), "  q ");
  // The caller's terminal answered each question where its cursor was, and
  // nothing else came in but the keys.
  const std::vector<TraceEvent> probes = trace.of(TraceKind::kProbe);
  ASSERT_FALSE(probes.empty());
  for (const TraceEvent& answer : probes) {
    EXPECT_TRUE(answer.bytes.starts_with("\x1b[")) << answer.bytes;
    EXPECT_TRUE(answer.bytes.ends_with("R")) << answer.bytes;
  }
  EXPECT_EQ(trace.joined(TraceKind::kIn), trace.joined(TraceKind::kProbe) + "  q ");

  std::vector<std::string> dropLines;
  for (const TraceEvent& line : trace.of(TraceKind::kDropLine)) {
    dropLines.push_back(line.bytes);
    EXPECT_EQ(line.microseconds, start.time_since_epoch().count()) << "read at the start";
  }
  EXPECT_EQ(dropLines, v.doorSys);

  // Each key at the moment its byte came off the line, on the door's clock.
  const std::vector<TraceEvent> keys = trace.of(TraceKind::kKey);
  for (const TraceEvent& key : keys) {
    bool cameIn = false;
    for (const TraceEvent& in : trace.of(TraceKind::kIn))
      cameIn = cameIn || (in.bytes == key.bytes && in.microseconds == key.microseconds);
    EXPECT_TRUE(cameIn) << "key " << key.bytes << " at " << key.microseconds;
  }
  // The intro's key came two seconds after its prompt went out.
  int64_t lastOut = 0;
  for (const TraceEvent& e : trace.events) {
    if (e.kind == TraceKind::kKey) break;
    if (e.kind == TraceKind::kOut) lastOut = e.microseconds;
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0].microseconds - lastOut, 2000000);
  const auto times = [&] {
    std::vector<int64_t> all;
    for (const TraceEvent& e : trace.events) all.push_back(e.microseconds);
    return all;
  }();
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "in the order they happened";
}

}  // namespace
}  // namespace vexlot
