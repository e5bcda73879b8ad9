// Writes the intro's last frame and the farewell as PNG pictures, both as
// the graphics screen itself and as the terminal shows it at 80 x 25 and
// 240 x 75: render_pictures [directory]
#include <filesystem>
#include <iostream>
#include <string>

#include "app/procedures.h"
#include "app/state.h"
#include "pictures.h"

namespace {

void save(const platform::DisplayMemory& memory, const std::filesystem::path& dir, const std::string& name) {
  gfxtest::writePng(gfxtest::renderScreen(memory), dir / (name + ".png"));
  for (const auto& [w, h] : {std::pair{80, 25}, std::pair{240, 75}})
    gfxtest::writePng(gfxtest::renderFrame(platform::terminal::mapGraphics(memory, w, h)),
                      dir / (name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
}

platform::DisplayMemory shown(void (*picture)()) {
  platform::HeadlessHost host;
  runa::state = runa::State{};
  runa::pc.reset(host);
  runa::loadtables();
  host.keyOnWait(platform::charKey(' '));
  picture();
  return gfxtest::lastKeyWait(host).memory;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(dir);
  save(shown(runa::intro), dir, "intro");
  save(shown(runa::farewell), dir, "farewell");
  std::cout << "pictures written to " << dir << '\n';
  return 0;
}
