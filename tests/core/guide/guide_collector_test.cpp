/*
 * Runs small XMLTV documents through an XmltvReader into a GuideCollector and looks at the
 * GuideDocument that comes out. The helpers write programmes at offsets from one fixed instant, so
 * the results do not hang on the clock. The reader writes into the collector and is therefore
 * finished first; finishing the collector then gives it up for its document. The tests cover the
 * kept window, open ends, merging, the filter and repeats.
 */
#include "core/guide/guide_collector.h"

#include <gtest/gtest.h>

#include "core/guide/xmltv_time.h"

namespace kestro::guide {
namespace {

constexpr std::int64_t kHour = 3600 * 1000;
// A whole number of seconds, since stamp() drops the milliseconds and the expected times would
// otherwise be off.
constexpr std::int64_t kNow = 1'700'000'000'000;

GuideDocument read(std::string_view document) {
  GuideCollector collector(kNow, 3);
  XmltvReader reader(collector, kNow);
  reader.feed(document);
  reader.finish();
  return std::move(collector).finish();
}

std::string stamp(std::int64_t ms) {
  // XMLTV time of a UTC instant.
  const std::int64_t s = ms / 1000;
  // For kNow, 1700000000 s is day 19675 and 80000 s, written as 20231114221320 +0000.
  const CivilDate date = civil_from_days(s / 86400);
  char out[64];
  std::snprintf(out, sizeof out, "%04lld%02u%02u%02lld%02lld%02lld +0000", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(s % 86400 / 3600), static_cast<long long>(s % 3600 / 60),
                static_cast<long long>(s % 60));
  return out;
}

// No stop leaves the attribute out, which makes an open programme. Channel and title are not
// escaped, so they must be free of XML marks.
std::string programme(const char* channel, std::int64_t start, std::optional<std::int64_t> stop, const char* title) {
  std::string p = "<programme start=\"" + stamp(start) + "\"";
  if (stop) p += " stop=\"" + stamp(*stop) + "\"";
  return p + " channel=\"" + channel + "\"><title>" + title + "</title></programme>\n";
}

TEST(GuideCollector, KeepsTheWindowAndEndsOpenProgrammesAtTheNext) {
  const std::string document =
      "<tv><channel id=\"a\"><display-name>Old A</display-name></channel>"
      "<channel id=\"a\"><display-name>A One</display-name></channel>" +
      programme("a", kNow + 1 * kHour, std::nullopt, "second") +
      programme("a", kNow - 7 * 24 * kHour, kNow - 7 * 24 * kHour + kHour, "last week") +
      programme("a", kNow, std::nullopt, "first") +
      programme("a", kNow + 72 * kHour, kNow + 73 * kHour, "at the window's end") +
      programme("a", kNow + 72 * kHour + 60000, kNow + 74 * kHour, "past the window") +
      programme("b", kNow, kNow + kHour, "undeclared") + "</tv>";
  const GuideDocument guide = read(document);
  // The later declaration gives the name; b was never declared and goes by its id.
  EXPECT_EQ(guide.channels.at("a"), "A One");
  EXPECT_EQ(guide.channels.at("b"), "b");
  const ChannelProgrammes& channel = guide.programmes.at("a");
  const auto& a = channel.list;
  // The five programmes of a went in out of order. The one starting a minute past 72 hours is
  // dropped, the one starting right at 72 hours stays, and so does last week's.
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(channel.title(a[0]), "last week");
  EXPECT_EQ(channel.title(a[1]), "first");
  EXPECT_EQ(a[1].end_ms, kNow + kHour);  // where "second" starts
  EXPECT_EQ(a[2].end_ms, kNow + 72 * kHour);
  EXPECT_EQ(channel.title(a[3]), "at the window's end");
  EXPECT_EQ(guide.order, (std::vector<std::string>{"a", "b"}));
}

TEST(GuideCollector, ALaterDocumentReplacesAChannelsProgrammes) {
  GuideDocument first = read("<tv>" + programme("x", kNow, kNow + kHour, "from the first") +
                             programme("y", kNow, kNow + kHour, "only in the first") + "</tv>");
  merge_guide(first, read("<tv>" + programme("x", kNow, kNow + kHour, "from the second") + "</tv>"));
  const ChannelProgrammes& x = first.programmes.at("x");
  // One, not two: the second document's list takes the place of the first's and is not joined to
  // it.
  ASSERT_EQ(x.list.size(), 1u);
  EXPECT_EQ(x.title(x.list[0]), "from the second");
  const ChannelProgrammes& y = first.programmes.at("y");
  EXPECT_EQ(y.title(y.list[0]), "only in the first");
}

TEST(GuideCollector, AsksOncePerChannelWhetherToKeepIt) {
  std::vector<std::pair<std::string, std::string>> asked;
  GuideCollector collector(kNow, 3, [&](std::string_view id, std::string_view name) {
    asked.emplace_back(id, name);
    return id == "a";
  });
  XmltvReader reader(collector, kNow);
  reader.feed("<tv><channel id=\"b\"><display-name>Bee</display-name></channel>" +
              programme("a", kNow, kNow + kHour, "1") + programme("b", kNow, kNow + kHour, "2") +
              programme("a", kNow + kHour, kNow + 2 * kHour, "3") +
              programme("b", kNow + kHour, kNow + 2 * kHour, "4") + "</tv>");
  reader.finish();
  // Read before finish(), which gives up the collector.
  EXPECT_EQ(collector.programmes_kept(), 2u);
  const GuideDocument guide = std::move(collector).finish();
  EXPECT_EQ(guide.programmes.size(), 1u);
  EXPECT_EQ(guide.programmes.at("a").list.size(), 2u);
  using Pair = std::pair<std::string, std::string>;
  // b is declared first but a is asked first: the question comes with a channel's first programme,
  // with the id as the name where none was declared.
  EXPECT_EQ(asked, (std::vector<Pair>{{"a", "a"}, {"b", "Bee"}}));
}

TEST(GuideCollector, KeepsAProgrammeGivenTwiceOnce) {
  // Two daily files that overlap by an evening: the evening comes twice.
  const std::string document =
      "<tv>" + programme("a", kNow, kNow + kHour, "News") + programme("a", kNow + kHour, kNow + 2 * kHour, "Film") +
      programme("a", kNow + kHour, kNow + 2 * kHour, "Film") + programme("a", kNow, kNow + kHour, "News") +
      programme("a", kNow + kHour, kNow + 3 * kHour, "Film, longer cut") + programme("b", kNow, kNow + kHour, "News") +
      "</tv>";
  const GuideDocument guide = read(document);
  const ChannelProgrammes& a = guide.programmes.at("a");
  // The second "News" does not follow the first directly, so comparing neighbours as they arrive
  // would miss it.
  ASSERT_EQ(a.list.size(), 3u);
  EXPECT_EQ(a.title(a.list[0]), "News");
  EXPECT_EQ(a.title(a.list[1]), "Film");
  EXPECT_EQ(a.title(a.list[2]), "Film, longer cut");  // another stop: another programme
  EXPECT_EQ(guide.programmes.at("b").list.size(), 1u);
}

}  // namespace
}  // namespace kestro::guide
