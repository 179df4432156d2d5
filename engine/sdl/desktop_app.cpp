#include "engine/sdl/desktop_app.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/sdl/canvas_renderer.h"
#include "engine/sdl/sdl_mixer.h"
#include "engine/sdl/sdl_platform.h"

namespace engine {
namespace {

// An unset variable reads as empty text, since building a std::string from the null that getenv
// gives would be undefined.
std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A variable set to nothing counts as not set.
bool EnvSet(const char* name) { return !EnvText(name).empty(); }

// The engine's name of a key; empty for keys the engine does not name.
std::string EngineKeyName(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(key - SDLK_F1 + 1);
  switch (key) {
    case SDLK_SPACE:
      return "space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_TAB:
      return "tab";
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_PAGEUP:
      return "pageup";
    case SDLK_PAGEDOWN:
      return "pagedown";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "ctrl";
    case SDLK_LALT:
    case SDLK_RALT:
      return "alt";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "shift";
    default:
      return {};
  }
}

// The engine's button for an SDL mouse button; -1 for the others.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return static_cast<int>(PointerButton::Primary);
    case SDL_BUTTON_RIGHT:
      return static_cast<int>(PointerButton::Secondary);
    case SDL_BUTTON_MIDDLE:
      return static_cast<int>(PointerButton::Middle);
    default:
      return -1;
  }
}

// Whether the renderer's OpenGL is a rasteriser on the CPU (Mesa's llvmpipe under a virtual
// display, for one): it redraws the whole window every frame on every core.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") != 0) {
    return false;
  }
  // The renderer made its context current; GL_RENDERER names the driver.
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;
  if (!name) return false;
  const std::string driver(reinterpret_cast<const char*>(name));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"}) {
    if (driver.find(cpu) != std::string::npos) return true;
  }
  return false;
}

// The window's renderer: the one SDL_RENDER_DRIVER names, else the GPU's, else (no GPU, or one
// drawn on the CPU) SDL's software renderer, which draws only what changed and sends only that to
// the window.
SDL_Renderer* MakeRenderer(SDL_Window* window) {
  // A software renderer's window surface is sent to the display as it is, not through OpenGL.
  auto software = [window] {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  };
  if (EnvSet("SDL_RENDER_DRIVER")) {
    if (EnvText("SDL_RENDER_DRIVER") == "software") return software();
    return SDL_CreateRenderer(window, -1, 0);
  }
  if (SDL_Renderer* gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
    if (!DrawsOnTheCpu(gpu)) return gpu;
    Log::Info("DesktopApp: OpenGL draws on the CPU here; drawing in software, only what changes");
    SDL_DestroyRenderer(gpu);
  } else {
    Log::Info(std::string("DesktopApp: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
  }
  return software();
}

}  // namespace

std::unique_ptr<DesktopApp> DesktopApp::Open(const DesktopOptions& options, std::string* problem) {
  // In the browser the window is the page's canvas, always there.
  const bool browser = SDL_strcmp(SDL_GetPlatform(), "Emscripten") == 0;
  if (!browser && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
    *problem = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *problem = std::string("the display cannot be opened (") + SDL_GetError() + ")";
    return nullptr;
  }
  // When no window system answers, SDL quietly falls back to drawing into memory; nobody would
  // see that window, so unless asked for, it counts as no display.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!EnvSet("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
    *problem = "no window system answers at DISPLAY=" + EnvText("DISPLAY") +
               " / WAYLAND_DISPLAY=" + EnvText("WAYLAND_DISPLAY");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, options.width), std::max(1, options.height),
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    *problem = std::string("no window can be opened (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_Renderer* renderer = MakeRenderer(window);
  if (!renderer) {
    *problem = std::string("the window cannot be drawn in (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  return std::unique_ptr<DesktopApp>(new DesktopApp(options, window, renderer));
}

DesktopApp::DesktopApp(const DesktopOptions& options, SDL_Window* window, SDL_Renderer* renderer)
    : options_(options), window_(window), renderer_(renderer) {
  options_.framesPerSecond = std::max(1, options_.framesPerSecond);
  if (!options_.iconPath.empty()) {
    if (SDL_Surface* icon = IMG_Load(options_.iconPath.c_str())) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    } else {
      Log::Warning("DesktopApp: no window icon (" + options_.iconPath + ": " + IMG_GetError() + ")");
    }
  }
  RuntimeOptions runtimeOptions;
  runtimeOptions.mixer = MakeSdlMixer();
  auto platform = std::make_unique<SdlPlatform>();
  SdlPlatform* windowPlatform = platform.get();
  runtimeOptions.platform = std::move(platform);
  runtime_ = std::make_unique<Runtime>(std::move(runtimeOptions));
  windowPlatform->SetWindowedSize(std::max(1, options_.width), std::max(1, options_.height));
  if (options_.fullscreen) windowPlatform->SetFullscreen(true);
  windowPlatform->SetWindow(window_);
  runtime_->GetClock().SetWallSource(Clock::SystemWallMilliseconds);
  canvases_ = std::make_unique<CanvasRenderer>(renderer_);
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // A frame in which nothing on screen changed is neither drawn nor presented; in software only
  // the regions drawn go to the window.
  runtime_->SetRenderer([this, software] {
    if (!canvases_->Render()) return;
    if (!software) {
      SDL_RenderPresent(renderer_);
      return;
    }
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> rects;
    for (const CanvasRenderer::Region& r : canvases_->DrawnRegions()) rects.push_back({r.x, r.y, r.width, r.height});
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
      canvases_->Invalidate();  // the window's surface went (a resize): all of it next time
    }
  });
  SyncScreenSize();
}

DesktopApp::~DesktopApp() {
  // The scene and the mixer end while the window still stands; the textures before their renderer.
  runtime_.reset();
  canvases_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  // The window was the process's use of SDL: everything it started ends with it.
  SDL_Quit();
}

int DesktopApp::Run(int64_t maxFrames) {
  maxFrames_ = maxFrames;
  frames_ = 0;
  next_ = static_cast<double>(SDL_GetPerformanceCounter());
  quit_ = false;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: it calls back once a display frame, and this call never returns
  // (the page's frames go on after main is left, and the app lives on with the page).
  emscripten_set_main_loop_arg(
      [](void* app) {
        if (!static_cast<DesktopApp*>(app)->PacedFrame(false)) emscripten_cancel_main_loop();
      },
      this, 0, 1);
#else
  while (PacedFrame(true)) {
  }
#endif
  return 0;
}

bool DesktopApp::PacedFrame(bool wait) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double frameTicks = frequency / options_.framesPerSecond;
  double now = static_cast<double>(SDL_GetPerformanceCounter());
  if (now < next_) {
    // Early: the desktop sleeps until the frame is due; a faster display (the browser calls back
    // at its own rate) skips this call, unless the frame is due within a millisecond.
    if (wait) {
      SDL_Delay(static_cast<Uint32>((next_ - now) * 1000 / frequency));
    } else if (next_ - now > frequency / 1000) {
      return true;
    }
  } else if (now - next_ > frequency / 4) {
    next_ = now;  // far behind (a stall): start the pace again instead of racing to catch up
  }
  PumpEvents();
  if (quit_) return false;
  runtime_->Frame(static_cast<float>(1.0 / options_.framesPerSecond));
  next_ += frameTicks;
  return !quit_ && (maxFrames_ <= 0 || ++frames_ < maxFrames_);
}

void DesktopApp::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) pending_.push_back(event);
  changedButtons_ = 0;
  changedKeys_.clear();
  size_t handled = 0;
  while (handled < pending_.size() && Handle(pending_[handled])) ++handled;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(handled));
}

bool DesktopApp::Handle(const SDL_Event& event) {
  Input& input = runtime_->GetInput();
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SyncScreenSize();
        // The windowed size is the player's; a fullscreen window has the desktop's.
        Platform& platform = runtime_->GetPlatform();
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (!platform.Fullscreen() && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
          platform.SetWindowedSize(w, h);
        }
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        canvases_->Invalidate();
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
      return true;
    case SDL_MOUSEMOTION:
      // Touches arrive as finger events; SDL's mouse copies of them are skipped.
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        input.MovePointer(ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = ButtonIndex(event.button.button);
      if (event.button.which == SDL_TOUCH_MOUSEID || button < 0) return true;
      if (changedButtons_ & (1u << button)) return false;
      input.MovePointer(ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return ChangeButton(button, event.type == SDL_MOUSEBUTTONDOWN);
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      bool movesPrimary = (event.type == SDL_FINGERDOWN && primaryFinger_ < 0) ||
                          (event.type == SDL_FINGERUP && event.tfinger.fingerId == primaryFinger_);
      if (movesPrimary && (changedButtons_ & (1u << static_cast<int>(PointerButton::Primary)))) return false;
      HandleFinger(event);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      const float steps = static_cast<float>(event.wheel.y);
      input.AddScroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      std::string name = EngineKeyName(event.key.keysym.sym);
      if (name.empty() || event.key.repeat) return true;
      // A key pressed and let go within one frame is let go on the next, so the frame sees it
      // down, and the keys held with it (Alt+Return typed in one burst).
      if (!changedKeys_.insert(name).second) return false;
      if (event.type == SDL_KEYDOWN) {
        input.PressKey(name);
        heldKeys_.insert(name);
      } else {
        input.ReleaseKey(name);
        heldKeys_.erase(name);
      }
      return true;
    }
    default:
      return true;
  }
}

bool DesktopApp::ChangeButton(int button, bool down) {
  auto b = static_cast<PointerButton>(button);
  Input& input = runtime_->GetInput();
  if (down) {
    input.PressPointer(b);
  } else {
    input.ReleasePointer(b);
  }
  // Sets the bit that Handle tests, for mouse and finger alike, so both share the limit of one
  // change per frame.
  changedButtons_ |= 1u << button;
  return true;
}

// Edits a copy of the input's touch list and sets it back whole. The first finger down also acts
// as the pointer with the primary button; further fingers are touches only, and do not take over
// when the first one lifts.
void DesktopApp::HandleFinger(const SDL_Event& event) {
  Input& input = runtime_->GetInput();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Finger places are fractions of the window, y downwards.
  Vec2 at{event.tfinger.x * static_cast<float>(w), static_cast<float>(h) - event.tfinger.y * static_cast<float>(h)};
  int64_t finger = event.tfinger.fingerId;
  std::vector<Touch> touches = input.Touches();
  auto it = std::find_if(touches.begin(), touches.end(),
                         [&](const Touch& t) { return t.fingerId == static_cast<int>(finger); });
  if (event.type == SDL_FINGERDOWN) {
    // A finger already listed is not added a second time.
    if (it == touches.end()) touches.push_back({static_cast<int>(finger), at, Touch::Phase::Began});
    if (primaryFinger_ < 0) {
      primaryFinger_ = finger;
      input.MovePointer(at);
      ChangeButton(static_cast<int>(PointerButton::Primary), true);
    }
  } else if (it != touches.end()) {
    it->position = at;
    if (event.type == SDL_FINGERUP) {
      it->phase = Touch::Phase::Ended;
    } else if (it->phase != Touch::Phase::Began) {
      // A touch still marked as begun keeps that phase when it moves, so its start is not
      // overwritten before a frame has seen it.
      it->phase = Touch::Phase::Moved;
    }
    if (finger == primaryFinger_) {
      // The pointer moves to the lifting point first, so the release happens where the finger
      // left.
      input.MovePointer(at);
      if (event.type == SDL_FINGERUP) {
        ChangeButton(static_cast<int>(PointerButton::Primary), false);
        primaryFinger_ = -1;
      }
    }
  }
  input.SetTouches(std::move(touches));
}

void DesktopApp::ReleaseEverything() {
  // Keys and buttons let go while another window has the focus would otherwise stay held.
  Input& input = runtime_->GetInput();
  for (const std::string& key : heldKeys_) input.ReleaseKey(key);
  heldKeys_.clear();
  for (PointerButton b : {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle}) {
    if (input.GetPointer(b)) input.ReleasePointer(b);
  }
  // With no primary finger, further motion of one still down updates its touch but not the
  // pointer; the next finger to go down becomes primary.
  primaryFinger_ = -1;
}

void DesktopApp::SyncScreenSize() {
  int w = 0, h = 0;
  // A failed query or an empty size keeps the last good screen size.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  runtime_->GetPlatform().SetScreenSize(w, h);
}

// Scales window units to output pixels and flips y. With an 800x600 window and 1600x1200 output,
// (100, 50) becomes (200, 1200 - 100) = (200, 1100). A window size of zero uses a scale of 1
// instead of dividing by it.
Vec2 DesktopApp::ToScreen(float windowX, float windowY) const {
  int windowW = 0, windowH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  float sx = windowW > 0 ? static_cast<float>(outW) / static_cast<float>(windowW) : 1;
  float sy = windowH > 0 ? static_cast<float>(outH) / static_cast<float>(windowH) : 1;
  return {windowX * sx, static_cast<float>(outH) - windowY * sy};
}

}  // namespace engine
