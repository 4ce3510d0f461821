// Replay files: read as `airborne replay` reads them, then the input state and the tape played
// into the input for a few frames. Each input is tried as it is and with its closing checksum
// made right, so the fuzzer gets past the checksum to the fields behind it.
#include <string>

#include "engine/input/Input.h"
#include "engine/input/TapeInput.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "game/replay/ReplayFile.h"

namespace {

void play(const game::ReplayFile& f) {
  engine::Input::reset();
  if (engine::Input::loadState(f.inputState)) {
    engine::Engine engine;
    engine.scene().createNode("GUI");
    engine::TapeInput backend(f.tape);
    engine.addModule(&backend);
    for (int i = 0; i < 20; ++i) engine.runFrame(0.25f);
    engine.removeModule(&backend);
    (void)f.pathAt(f.levelTime * 0.5);
  }
  engine::Input::reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  const std::string bytes(fuzz::text(data, size));
  game::ReplayFile f;
  std::string error;
  if (game::ReplayFile::decode(bytes, "fuzz.replay", f, error)) play(f);
  if (bytes.size() >= 4) {
    std::string fixed = bytes.substr(0, bytes.size() - 4);
    const std::uint32_t c = game::ReplayFile::checksum(fixed);
    for (int i = 0; i < 4; ++i) fixed += static_cast<char>((c >> (8 * i)) & 0xFF);
    if (game::ReplayFile::decode(fixed, "fuzz.replay", f, error)) play(f);
  }
  fuzz::tearDown();
  return 0;
}
