// What the desktop's media controls are told, and what their requests do:
// properties and metadata built from the page's update, the update command,
// and the desktop's requests turned into page events or the window shown.
#include <gtest/gtest.h>

#include <vector>

#include "core/common/event_names.h"
#include "core/shell/media_controls.h"
#include "core/shell/services/service_commands.h"
#include "fake_platform.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using Kind = MetadataEntry::Kind;
using enum PlaybackState;

// Builds a playing item with the fixed track number 3, which metadata_entries puts into the object
// path. next_now_playing does not take that number over: it counts on from the item before.
NowPlaying playing(std::string title, std::string artist = "", std::string art = "") {
  NowPlaying now;
  now.state = Playing;
  now.title = std::move(title);
  now.artist = std::move(artist);
  now.art_url = std::move(art);
  now.track = 3;
  return now;
}

TEST(MediaSession, MetadataCarriesWhatIsKnownAndNoTrackWhenStopped) {
  const MetadataEntry track{"mpris:trackid", Kind::ObjectPath, "/org/kestroipt/track/3"};
  const MetadataEntry no_track{"mpris:trackid", Kind::ObjectPath, "/org/mpris/MediaPlayer2/TrackList/NoTrack"};
  NowPlaying paused = playing("News One");
  paused.state = Paused;
  // This one keeps its title and artist, so the case shows that the stopped state alone reduces
  // the metadata to the no-track entry. An empty title does the same even while playing.
  NowPlaying stopped = playing("News One", "Evening news");
  stopped.state = Stopped;
  const struct {
    NowPlaying now;
    std::vector<MetadataEntry> entries;
  } cases[] = {
      {playing("News One", "Evening news", "http://logo/1.png"),
       {track,
        {"xesam:title", Kind::Text, "News One"},
        {"xesam:artist", Kind::TextList, "Evening news"},
        {"mpris:artUrl", Kind::Text, "http://logo/1.png"}}},
      {playing("News One"), {track, {"xesam:title", Kind::Text, "News One"}}},
      {paused, {track, {"xesam:title", Kind::Text, "News One"}}},
      {stopped, {no_track}},
      {playing(""), {no_track}},
  };
  for (const auto& c : cases) EXPECT_EQ(metadata_entries(c.now), c.entries) << c.now.title;
}

TEST(MediaSession, OnlyWhatChangedIsSentAndANewItemIsANewTrack) {
  // Starting from a default item, whose track is 0, this gives news track 1; the cases below count
  // on from there.
  const NowPlaying news = next_now_playing({}, playing("News One", "Evening news"));
  NowPlaying news_paused = news;
  news_paused.state = Paused;
  NowPlaying news_with_next = news;
  news_with_next.can_next = news_with_next.can_previous = true;
  using Names = std::vector<std::string_view>;
  // The expected names are compared as an ordered list, so they must stand in the order in which
  // changed_player_properties reports them. A case with new_track expects the track of before plus
  // one, and stopping counts as a change of item too.
  const struct {
    const char* name;
    NowPlaying before;
    NowPlaying update;
    Names changed;
    bool new_track;
  } cases[] = {
      {"the first item", {}, playing("News One"), {"PlaybackStatus", "Metadata", "CanPlay", "CanPause"}, true},
      {"the same again", news, news, {}, false},
      {"paused", news, news_paused, {"PlaybackStatus"}, false},
      {"another channel", news, playing("Sport Two", "Evening news"), {"Metadata"}, true},
      // Only the programme changes on the same channel: a new item all the same.
      {"the next programme", news, playing("News One", "Late news"), {"Metadata"}, true},
      {"another logo", news, playing("News One", "Evening news", "http://logo/2.png"), {"Metadata"}, true},
      {"next and previous offered", news, news_with_next, {"CanGoNext", "CanGoPrevious"}, false},
      {"stopped", news, NowPlaying{}, {"PlaybackStatus", "Metadata", "CanPlay", "CanPause"}, true},
  };
  for (const auto& c : cases) {
    // The update is first given its track number, and only the result is compared with before. The
    // raw update would still carry the helper's track 3 instead of the counted number.
    const NowPlaying after = next_now_playing(c.before, c.update);
    EXPECT_EQ(changed_player_properties(c.before, after), c.changed) << c.name;
    EXPECT_EQ(after.track, c.new_track ? c.before.track + 1 : c.before.track) << c.name;
  }
  // What the desktop is told for the next programme: the new track and title.
  const NowPlaying late = next_now_playing(news, playing("News One", "Late news"));
  // From track 1 the new programme makes 2, and without an art address there is no mpris:artUrl
  // entry.
  EXPECT_EQ(metadata_entries(late), (std::vector<MetadataEntry>{
                                        {"mpris:trackid", Kind::ObjectPath, "/org/kestroipt/track/2"},
                                        {"xesam:title", Kind::Text, "News One"},
                                        {"xesam:artist", Kind::TextList, "Late news"},
                                    }));
}

TEST(MediaSession, MethodsAndStatesByName) {
  EXPECT_EQ(action_of_method("Next"), MediaAction::Next);
  EXPECT_EQ(action_of_method("PlayPause"), MediaAction::PlayPause);
  EXPECT_EQ(action_of_method("Raise"), MediaAction::Raise);
  EXPECT_EQ(action_of_method("Seek"), std::nullopt);
  EXPECT_EQ(action_of_method("Quit"), std::nullopt);
  // The incoming state word is lower case and matched exactly, while the name for the desktop
  // starts with a capital.
  EXPECT_EQ(playback_state_from("paused"), Paused);
  EXPECT_EQ(playback_state_from("Paused"), std::nullopt);
  EXPECT_EQ(playback_status_name(Stopped), "Stopped");
}

struct RecordingControls final : MediaControls {
  void publish(const NowPlaying& now) override { published.push_back(now); }
  std::vector<NowPlaying> published;
};

class MediaCommandsTest : public testing::ServicesTest {
 protected:
  // services.media takes ownership of the recorder, so the raw pointer is kept first for the tests
  // to look into. It stays valid only as long as services.media is not replaced.
  MediaCommandsTest() {
    auto owned = std::make_unique<RecordingControls>();
    controls = owned.get();
    services.media = std::move(owned);
  }
  RecordingControls* controls = nullptr;
};

TEST_F(MediaCommandsTest, TheUpdateReachesTheControlsAndABadStateIsRefused) {
  ok("media_session_update", {{"state", "playing"},
                              {"title", "News One"},
                              {"artist", "Evening news"},
                              {"artUrl", "http://logo/1.png"},
                              {"canNext", true}});
  // This update names only the state. The empty title checked below shows that it stands alone and
  // takes nothing from the one before.
  ok("media_session_update", {{"state", "stopped"}});
  ASSERT_EQ(controls->published.size(), 2u);
  const NowPlaying& first = controls->published[0];
  EXPECT_EQ(first.state, Playing);
  EXPECT_EQ(first.title, "News One");
  EXPECT_EQ(first.artist, "Evening news");
  EXPECT_EQ(first.art_url, "http://logo/1.png");
  EXPECT_TRUE(first.can_next);
  EXPECT_FALSE(first.can_previous);
  EXPECT_EQ(controls->published[1].title, "");
  // A state that is not known publishes nothing, so the count stays at the two updates before it.
  EXPECT_EQ(error("media_session_update", {{"state", "rewinding"}}),
            "Failed to update the media controls: unknown state `rewinding`");
  EXPECT_EQ(controls->published.size(), 2u);
}

TEST(MediaActions, RaiseShowsTheWindowAndTheOthersGoToThePage) {
  kestro::testing::RecordingEvents events;
  testing::FakePlatform window;
  window.visible = false;
  services::on_media_action(MediaAction::Raise, events, &window);
  services::on_media_action(MediaAction::Next, events, &window);
  // PlayPause works without a window, since it only becomes a page event.
  services::on_media_action(MediaAction::PlayPause, events, nullptr);
  // Showing comes before focusing, and the fake adds a space after each name. Raise sends no event
  // to the page, so the list below holds only the other two actions.
  EXPECT_EQ(window.calls, "show focus ");
  EXPECT_EQ(events.payloads(event_names::kMediaControl),
            (std::vector<nlohmann::json>{{{"action", "next"}}, {{"action", "playpause"}}}));
}

}  // namespace
}  // namespace kestro::shell
