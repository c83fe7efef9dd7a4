#pragma once

#include <cstddef>
#include <optional>

#include "platform/host.h"

namespace rezaro::testing {

// Faults to inject into a run's I/O, one for each step of it.
struct HostFaults {
  static constexpr std::size_t Never = static_cast<std::size_t>(-1);

  bool openFails = false;
  std::size_t readFailsAfter = Never;  // source bytes delivered before a read fails
  bool rewindFails = false;
  std::optional<ImageWriteOutcome> writeOutcome =
      std::nullopt;  // what writing the image comes to instead
};

// A host that passes everything to another one, except the faults it injects;
// a forced write outcome leaves the other host's files untouched.
class FaultyHost final : public Host {
 public:
  FaultyHost(Host& inner, const HostFaults& injected) : faults(injected), inner_(inner) {}

  HostFaults faults;  // may change between the steps of a test

  bool openSource(const char* name) override;
  std::size_t readSource(unsigned char* buffer, std::size_t room) override;
  [[nodiscard]] bool sourceFailed() const override { return failed_ || inner_.sourceFailed(); }
  bool rewindSource() override;
  void closeSource() override { inner_.closeSource(); }
  ImageWriteOutcome writeImage(const char* name, std::string_view bytes) override;
  ConsoleSink& console() override { return inner_.console(); }

 private:
  Host& inner_;
  std::size_t delivered_ = 0;
  bool failed_ = false;
};

}  // namespace rezaro::testing
