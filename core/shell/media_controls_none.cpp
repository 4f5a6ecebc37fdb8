// Platforms without desktop media controls of ours: updates go nowhere.
#include "core/shell/media_controls.h"

namespace kestro::shell {
namespace {

class NoMediaControls final : public MediaControls {
 public:
  void publish(const NowPlaying&) override {}
};

}  // namespace

std::unique_ptr<MediaControls> make_media_controls(std::function<void(MediaAction)> on_action) {
  on_action = nullptr;  // nothing will ever ask: let go of what it holds now
  return std::make_unique<NoMediaControls>();
}

}  // namespace kestro::shell
