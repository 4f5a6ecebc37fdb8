// Guide documents over HTTP: streamed through the download profile, given up
// after 30 seconds without a byte, and ended when the call is cancelled.
#pragma once

#include "core/guide/guide_stream.h"

namespace kestro::shell {

class HttpGuideSource final : public guide::GuideSource {
 public:
  Status fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) override;
  void pause(std::chrono::milliseconds duration) override;
  std::optional<std::uint64_t> announced_size() const override { return announced_; }

 private:
  std::optional<std::uint64_t> announced_;  // of the body being fetched
};

}  // namespace kestro::shell
