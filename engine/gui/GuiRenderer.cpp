/*
 * Turns the GUI commands collected between beginGui and endGui into vertices of ImGui's foreground
 * draw list. beginGui opens the pass, queues the touch sticks and starts an ImGui frame; endGui
 * sorts the commands by layer, converts them to triangles or text, scales the new vertices to
 * window points and renders. Texture pixels go to the GPU when a command first uses them, and the
 * handle is kept on the shared Texture. Each beginGui needs its endGui before the next one; redraw
 * repeats the last finished pass.
 */
#include "engine/gui/GuiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "engine/gui/GUI.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/input/TouchStick.h"
#include "engine/log/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Clamping comes before scaling, so a channel above 1 saturates instead of spilling into its
// neighbour in the packed value; 0.45 becomes 114.75 and rounds to 115.
ImU32 toImColor(const Color& c) {
  auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

}  // namespace

struct GuiRenderer::Impl {
  Window& window;
  ImGuiContext* context = nullptr;
  ImFont* regular[2] = {};  // small, large
  ImFont* bold[2] = {};
  static constexpr float kSmall = 22.0f, kLarge = 56.0f;
  std::vector<std::size_t> order;
  Texture* white = nullptr;

  explicit Impl(Window& w) : window(w) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Only our draw lists are used: ImGui must leave the pointer's cursor alone.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    auto load = [&](const char* file, float size) -> ImFont* {
      std::string path = std::string(kFontFolder) + file;
      // Probed first because ImGui asserts on a font file it cannot open.
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return io.Fonts->AddFontFromFileTTF(path.c_str(), size);
      }
      return nullptr;
    };
    regular[0] = load("DejaVuSans.ttf", kSmall);
    regular[1] = load("DejaVuSans.ttf", kLarge);
    bold[0] = load("DejaVuSans-Bold.ttf", kSmall);
    bold[1] = load("DejaVuSans-Bold.ttf", kLarge);
    if (!regular[0]) {
      Log::warning("gui: DejaVu fonts not found; texts use the built-in pixel font");
      ImFont* f = io.Fonts->AddFontDefault();
      regular[0] = regular[1] = bold[0] = bold[1] = f;
    }
    // Regular is settled before bold in each round, so bold can fall back on it and no slot stays
    // null.
    for (int i = 0; i < 2; ++i) {
      if (!regular[i]) regular[i] = regular[0];
      if (!bold[i]) bold[i] = regular[i];
    }
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    white = Texture::find("white");
  }

  ~Impl() {
    // GL textures go first; their zeroed handles make a later renderer upload the kept pixels
    // again. The back-ends keep their data in the ImGui context, so they shut down before it.
    for (Texture* t : Texture::loaded())
      if (t->gpuHandle) {
        GLuint id = t->gpuHandle;
        glDeleteTextures(1, &id);
      }
    Texture::forgetGpuHandles();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
  }

  // Handle 0 means not uploaded yet. The const_cast lets a command's const texture store its
  // handle.
  ImTextureID textureId(const Texture* t) {
    if (!t) t = white;
    auto* tex = const_cast<Texture*>(t);
    if (!tex->gpuHandle && tex->width > 0) {
      GLuint id = 0;
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->rgba.data());
      tex->gpuHandle = id;
    }
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex->gpuHandle));
  }

  // Three vertices in a row make a triangle in the command's one colour; a remainder is dropped,
  // so 8 vertices draw 6.
  void triangles(ImDrawList* dl, const GuiCommand& c) {
    if (c.vertices.size() < 3) return;
    ImU32 col = toImColor(c.color);
    dl->PushTextureID(textureId(c.texture));
    int n = static_cast<int>(c.vertices.size() / 3 * 3);
    dl->PrimReserve(n, n);
    // Read after PrimReserve, which may restart the index count at 0 for a new vertex offset, and
    // before PrimWriteVtx, which advances it.
    ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (int i = 0; i < n; ++i) {
      const GuiVertex& v = c.vertices[static_cast<std::size_t>(i)];
      dl->PrimWriteVtx({v.position.x, v.position.y}, {v.uv.x, v.uv.y}, col);
    }
    for (int i = 0; i < n; ++i) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl->PopTextureID();
  }

  void text(ImDrawList* dl, const GuiCommand& c) {
    const GUIStyle& s = c.style;
    float size = static_cast<float>(std::max(1, s.fontSize));
    ImFont* font = (s.bold ? bold : regular)[size > 32.0f ? 1 : 0];
    // ImGui takes a wrap width of 0 as no wrapping, hence the minimum of 1 for a wrapped text.
    float wrap = s.wordWrap ? std::max(1.0f, c.rect.width) : 0.0f;
    const char* begin = c.text.c_str();
    const char* end = begin + c.text.size();
    ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
    // Anchors are numbered row by row, three to a row: 5 is column 2, row 1, the right edge at
    // mid-height. In a rectangle at x 100 and 200 wide, a text 80 wide starts at 100, 160 or 220
    // for columns 0, 1 and 2.
    int col = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    float x = c.rect.x + (col == 0 ? 0.0f : col == 1 ? (c.rect.width - ext.x) / 2 : c.rect.width - ext.x);
    float y = c.rect.y + (row == 0 ? 0.0f : row == 1 ? (c.rect.height - ext.y) / 2 : c.rect.height - ext.y);
    // Marks where this text's vertices begin, shadow included: AddText takes no matrix, so the
    // finished vertices are moved afterwards.
    int first = dl->VtxBuffer.Size;
    if (s.shadow) {
      Color sh{0, 0, 0, c.color.a * 0.7f};
      float o = std::max(1.0f, size / 20.0f);
      dl->AddText(font, size, {x + o, y + o}, toImColor(sh), begin, end, wrap);
    }
    dl->AddText(font, size, {x, y}, toImColor(c.color), begin, end, wrap);
    if (!(c.matrix == GuiMatrix{}))
      for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        Vector2 p = c.matrix.apply({v.pos.x, v.pos.y});
        v.pos = {p.x, p.y};
      }
  }
};

GuiRenderer::GuiRenderer(Window& window) : impl_(std::make_unique<Impl>(window)) {}

GuiRenderer::~GuiRenderer() = default;

namespace {
/// The on-screen sticks: a ring where the finger may go and a knob where it is.
void drawTouchSticks() {
  Engine* e = Engine::find();
  if (!e) return;
  std::vector<TouchStick*> sticks;
  e->scene().findAll(sticks);
  float W = static_cast<float>(Input::screenWidth()), H = static_cast<float>(Input::screenHeight());
  for (TouchStick* s : sticks) {
    // Stick positions are laid out for 800 x 480 with y up. On 1600 x 960 a centre of (100, 100)
    // lands at (200, 760); the radius follows the height alone, so the ring stays round on other
    // aspect ratios.
    float sx = W / 800.0f, sy = H / 480.0f;
    Vector2 c{s->center.x * sx, H - s->center.y * sy};
    float r = std::max(1.0f, s->radius * sy);
    GuiCommand& ring = GUI::newCommand();
    ring.layer = 0;
    ring.texture = Texture::find("ring");
    ring.color = {1, 1, 1, 0.45f};
    GUI::addQuad(ring, {c.x - r, c.y - r, 2 * r, 2 * r}, {0, 0, 1, 1}, {});
    Vector2 v = s->rawValue();
    float k = r * 0.45f;
    Vector2 at{c.x + v.x * r, c.y - v.y * r};
    GuiCommand& knob = GUI::newCommand();
    knob.layer = 0;
    knob.texture = Texture::find("circle");
    knob.color = s->touched() ? Color{1, 1, 1, 0.8f} : Color{1, 1, 1, 0.5f};
    GUI::addQuad(knob, {at.x - k, at.y - k, 2 * k, 2 * k}, {0, 0, 1, 1}, {});
  }
}
}  // namespace

void GuiRenderer::beginGui() {
  GUI::beginPass();
  // Queued as soon as the pass opens, so the stable sort in endGui leaves the sticks beneath later
  // commands of layer 0.
  drawTouchSticks();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The back-end times a pass by SDL's counter, which in a browser ticks only every 5-100 us: two
  // game frames run for one shown frame can read the same tick, and ImGui aborts on a zero step.
  ImGuiIO& io = ImGui::GetIO();
  if (!(io.DeltaTime > 0.0f)) io.DeltaTime = 1e-6f;
  ImGui::NewFrame();
}

void GuiRenderer::endGui() {
  Impl& im = *impl_;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const auto& cmds = GUI::commands();
  im.order.resize(cmds.size());
  // Indices are sorted, not the commands, and stably: layers 0, -1, 0 give the order 1, 0, 2, so
  // commands of one layer keep the order they were issued in.
  for (std::size_t i = 0; i < cmds.size(); ++i) im.order[i] = i;
  std::stable_sort(im.order.begin(), im.order.end(), [&](std::size_t a, std::size_t b) { return cmds[a].layer < cmds[b].layer; });
  int first = dl->VtxBuffer.Size;
  for (std::size_t i : im.order) {
    const GuiCommand& c = cmds[i];
    if (c.kind == GuiCommand::Kind::Text) im.text(dl, c);
    else im.triangles(dl, c);
  }
  // Commands are in drawable pixels; ImGui draws in window points (they differ on HiDPI screens).
  ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  if ((scale.x > 0 && scale.x != 1.0f) || (scale.y > 0 && scale.y != 1.0f))
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
      dl->VtxBuffer[i].pos.x /= scale.x;
      dl->VtxBuffer[i].pos.y /= scale.y;
    }
  // Runs even when nothing will be shown, since it closes the frame NewFrame opened and leaves the
  // draw data that redraw uses.
  ImGui::Render();
  // A game frame that is not shown draws nothing: its scene is not drawn either, and the shown
  // frame's own pass draws over the cleared screen. Drawing it anyway cost a GUI draw per game
  // frame, and in a browser each one waits for the GPU process (the back-end reads GL state back).
  if (const Engine* e = Engine::find(); e && !e->drawing()) return;
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// There is no valid draw data before the first Render or between NewFrame and Render, so a call
// then draws nothing.
void GuiRenderer::redraw() {
  if (ImDrawData* d = ImGui::GetDrawData(); d && d->Valid) ImGui_ImplOpenGL3_RenderDrawData(d);
}

}  // namespace engine
