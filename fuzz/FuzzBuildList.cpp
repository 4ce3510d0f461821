// content/build.json: the scene list and layer names.
#include "engine/content/BuildList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  engine::BuildList list;
  std::string error;
  // Scene names are looked up only after the list has loaded; a refused text is a normal outcome
  // and also returns 0.
  if (list.loadText(fuzz::text(data, size), fuzz::contentRoot(), error))
    for (const std::string& name : list.scenes) (void)list.sceneFile(name);
  fuzz::tearDown();
  return 0;
}
