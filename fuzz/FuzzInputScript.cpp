// Input scripts: read and checked as `run --input` does, then played for a few frames.
#include "engine/content/JsonReader.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  nlohmann::json doc;
  engine::JsonReadError bad;
  engine::InputScript script;
  std::string error;
  if (engine::JsonReader::parse(fuzz::text(data, size), doc, bad) &&
      engine::InputScript::parse(doc, "fuzz.json", script, error)) {
    // Reset on both sides of the run, so that no input state carries over from one script to the
    // next.
    engine::Input::reset();
    engine::Engine engine;
    engine.scene().createNode("GUI");
    engine::ScriptedInput backend(std::move(script));
    engine.addModule(&backend);
    // 20 frames of 0.25 s play 5 s of real time.
    for (int i = 0; i < 20; ++i) engine.runFrame(0.25f);
    // The backend is destroyed before the engine, so it has to be taken out first.
    engine.removeModule(&backend);
    engine::Input::reset();
  }
  fuzz::tearDown();
  return 0;
}
