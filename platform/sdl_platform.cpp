// The game window: SDL2 window, and either the window's own pixels (where only a software
// renderer is there) or a renderer with one streaming texture of the back-buffer size; the
// frame is drawn scaled with its aspect kept. Events are translated to the game's key codes, characters
// and back-buffer mouse positions here, so nothing above this file sees SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "platform/platform.h"

namespace korvat {
namespace {

class SdlPlatform final : public Platform {
public:
    ~SdlPlatform() override {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        if (padsInited_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        endTarget();
        if (frameSurface_) SDL_FreeSurface(frameSurface_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const WindowOptions& opt, std::string& error) {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        inited_ = true;
        bufW_ = opt.width;
        bufH_ = opt.height;
        int w = opt.width, h = opt.height;
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (opt.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else
            fitDesktop(0, w, h);
        window_ = SDL_CreateWindow("Korvat", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   flags);
        if (!window_) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        if (!choosePresenting(opt.presenting, error)) return false;
        SDL_StartTextInput();
        // Gamepads through SDL's game-controller layer and its mapping database; pads already
        // plugged in arrive as "added" events like those plugged in later. No pad, no harm.
        padsInited_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return true;
    }

    int64_t ticks() override { return static_cast<int64_t>(SDL_GetTicks64()); }

    void present(const uint32_t* xrgb, int w, int h) override {
        if (!xrgb || w <= 0 || h <= 0) return;
        endTarget();
        bufW_ = w;
        bufH_ = h;
        if (!renderer_) {
            // Into the window's own pixels, scaled through a surface that only points at the
            // frame: no copy of it is kept.
            if (!frameSurface_ || frameSurface_->w != w || frameSurface_->h != h) {
                if (frameSurface_) SDL_FreeSurface(frameSurface_);
                frameSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(
                    const_cast<uint32_t*>(xrgb), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
                if (!frameSurface_) return;
            }
            frameSurface_->pixels = const_cast<uint32_t*>(xrgb);
            SDL_Surface* win = SDL_GetWindowSurface(window_);
            if (!win) return;
            const Letterbox lb = letterbox(win->w, win->h, w, h);
            SDL_Rect dst{lb.x, lb.y, lb.w, lb.h};
            fillBars(win, dst);
            if (lb.w == w && lb.h == h) SDL_BlitSurface(frameSurface_, nullptr, win, &dst);
            else if (SDL_SoftStretchLinear(frameSurface_, nullptr, win, &dst) != 0)
                SDL_BlitScaled(frameSurface_, nullptr, win, &dst);
            frameSurface_->pixels = nullptr;
            SDL_UpdateWindowSurface(window_);
            shown_ = true;
            return;
        }
        if (!sizeTexture(w, h)) return;
        SDL_UpdateTexture(texture_, nullptr, xrgb, w * 4);
        redraw();
    }

    uint32_t* frameTarget(int w, int h, int& pitch) override {
        pitch = 0;
        if (w <= 0 || h <= 0) return nullptr;
        endTarget();
        if (!renderer_) {
            // The window's own pixels, when they are the frame's size and kind.
            SDL_Surface* win = SDL_GetWindowSurface(window_);
            if (!win || win->w != w || win->h != h || win->format->format != SDL_PIXELFORMAT_RGB888 ||
                (win->pitch % 4) != 0 || SDL_MUSTLOCK(win))
                return nullptr;
            bufW_ = w;
            bufH_ = h;
            target_ = win;
            pitch = win->pitch / 4;
            return static_cast<uint32_t*>(win->pixels);
        }
        // The texture's own memory: the one upload of the frame is the writing of it.
        if (!sizeTexture(w, h)) return nullptr;
        void* pixels = nullptr;
        int bytes = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &bytes) != 0 || (bytes % 4) != 0) return nullptr;
        bufW_ = w;
        bufH_ = h;
        locked_ = true;
        pitch = bytes / 4;
        return static_cast<uint32_t*>(pixels);
    }

    void showFrame() override {
        if (target_) {
            target_ = nullptr;
            SDL_UpdateWindowSurface(window_);
            shown_ = true;
        } else if (locked_) {
            locked_ = false;
            SDL_UnlockTexture(texture_);
            redraw();
        }
    }

    const char* presentingName() const override { return renderer_ ? "gpu" : "software"; }

    bool pollEvent(PlatformEvent& ev) override {
        if (takePending(ev)) return true;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (translate(e, ev)) return true;
        return false;
    }

    bool waitEvent(PlatformEvent& ev, int timeoutMs) override {
        if (takePending(ev)) return true;
        if (timeoutMs <= 0) return pollEvent(ev);
        Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs);
        for (;;) {
            Uint64 now = SDL_GetTicks64();
            if (now >= deadline) return false;
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, static_cast<int>(deadline - now))) return false;
            if (translate(e, ev)) return true;
        }
    }

    bool minimised() override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    }

    void setCaption(std::string_view text) override {
        SDL_SetWindowTitle(window_, cp1252ToUtf8(text).c_str());
    }

    void messageBox(std::string_view title, std::string_view text) override {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, cp1252ToUtf8(title).c_str(),
                                     cp1252ToUtf8(text).c_str(), window_) != 0)
            Platform::messageBox(title, text);
    }

    void windowSize(int& w, int& h) override { SDL_GetWindowSize(window_, &w, &h); }

    void setMode(const WindowOptions& opt) override {
        bufW_ = opt.width;
        bufH_ = opt.height;
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (opt.fullscreen) {
            if (!full) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            if (full) SDL_SetWindowFullscreen(window_, 0);
            int w = opt.width, h = opt.height;
            fitDesktop(std::max(0, SDL_GetWindowDisplayIndex(window_)), w, h);
            SDL_SetWindowSize(window_, w, h);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        redraw();
    }

    bool desktopSize(int& w, int& h) override {
        SDL_DisplayMode m{};
        w = h = 0;
        if (SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &m) != 0) return false;
        w = m.w;
        h = m.h;
        return w > 0 && h > 0;
    }

    int refreshRate() override {
        SDL_DisplayMode m{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &m) != 0) return 60;
        return m.refresh_rate > 0 ? m.refresh_rate : 60;
    }

private:
    // The renderer draws through OpenGL that a processor rasterises.
    static bool processorGl(SDL_Renderer* r) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
            std::string_view(info.name).substr(0, 6) != "opengl" || !SDL_GL_GetCurrentContext())
            return false;
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        if (!name) return false;
        const std::string_view n(reinterpret_cast<const char*>(name));
        for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
            if (n.find(soft) != std::string_view::npos) return true;
        return false;
    }

    // A window larger than the display's usable part is shrunk with its aspect kept.
    static void fitDesktop(int display, int& w, int& h) {
        // The dummy driver's display (tests and benchmarks) is no desktop to fit into.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string_view(driver) == "dummy") return;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
            (w > usable.w || h > usable.h)) {
            Letterbox lb = letterbox(usable.w, usable.h, w, h);
            w = lb.w;
            h = lb.h;
        }
    }

    // Chooses how frames reach the window. A renderer is asked for only where it may be used:
    // a software one (SDL's own, or OpenGL that the processor rasterises, as Mesa's llvmpipe on a
    // display without graphics card) costs more per frame than writing the window's own pixels,
    // so its frames go there instead.
    bool choosePresenting(Presenting want, std::string& error) {
        // A display that cannot have a graphics card behind it is not asked for a renderer: that
        // would start an OpenGL stack only to find it drawn by the processor.
        if (want == Presenting::Decided && displayGpu() == 0) want = Presenting::Software;
        if (want != Presenting::Software) {
            // Presenting waits for the display's refresh where the driver can.
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            if (renderer_ && want == Presenting::Decided && softwareRenderer(renderer_)) {
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
            if (!renderer_ && want == Presenting::Gpu)
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (renderer_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderPresent(renderer_);
            return true;
        }
        // The window's own pixels through the display system's shared memory, never through a
        // renderer of SDL's.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* win = SDL_GetWindowSurface(window_);
        if (!win) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        SDL_FillRect(win, nullptr, 0);
        SDL_UpdateWindowSurface(window_);
        return true;
    }

    // What the display system reports before any renderer is made: an X server offers direct
    // rendering (DRI2, DRI3, or NVIDIA's own GLX) only with a graphics card behind it (1), a
    // virtual one as Xvfb offers none (0). -1 for another display system, or no answer.
    int displayGpu() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
        // The X library SDL has loaded already; none is loaded for the question.
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!x11) return -1;
        using Query = int (*)(Display*, const char*, int*, int*, int*);
        auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
        int gpu = -1;
        if (query) {
            gpu = 0;
            for (const char* ext : {"DRI3", "DRI2", "NV-GLX"}) {
                int op = 0, ev = 0, err = 0;
                if (query(info.info.x11.display, ext, &op, &ev, &err)) gpu = 1;
            }
        }
        dlclose(x11);
        return gpu;
    }

    // The renderer draws without a graphics card: SDL says so, or its OpenGL names a
    // rasteriser that runs on the processor.
    static bool softwareRenderer(SDL_Renderer* r) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) != 0) return false;
        if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
        return processorGl(r);
    }

    // A target handed out and not shown is let go (its frame is not shown).
    void endTarget() {
        target_ = nullptr;
        if (locked_) {
            locked_ = false;
            SDL_UnlockTexture(texture_);
        }
    }

    bool sizeTexture(int w, int h) {
        if (texture_ && w == texW_ && h == texH_) return true;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        texW_ = texture_ ? w : 0;
        texH_ = texture_ ? h : 0;
        return texture_ != nullptr;
    }

    // The black bars around the letterboxed frame dst.
    static void fillBars(SDL_Surface* win, const SDL_Rect& dst) {
        const SDL_Rect bars[4] = {{0, 0, win->w, dst.y},
                                  {0, dst.y + dst.h, win->w, win->h - dst.y - dst.h},
                                  {0, dst.y, dst.x, dst.h},
                                  {dst.x + dst.w, dst.y, win->w - dst.x - dst.w, dst.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_FillRect(win, &b, 0);
    }

    // Draws the last frame again, letterboxed into the window as it is now.
    void redraw() {
        endTarget();
        if (!renderer_) {
            // The window's pixels hold the last frame while the window keeps its size; a new
            // size starts black until the next frame.
            SDL_Surface* win = SDL_GetWindowSurface(window_);
            if (!win) return;
            if (!shown_ || win->w != bufW_ || win->h != bufH_) SDL_FillRect(win, nullptr, 0);
            SDL_UpdateWindowSurface(window_);
            return;
        }
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const Letterbox lb = letterbox(ow, oh, texW_, texH_);
        // The frame covers the whole window: nothing to clear under it.
        if (!texture_ || lb.x > 0 || lb.y > 0 || lb.w < ow || lb.h < oh) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        if (texture_) {
            SDL_Rect dst{lb.x, lb.y, lb.w, lb.h};
            SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        }
        SDL_RenderPresent(renderer_);
    }

    void mouseAt(int wx, int wy, PlatformEvent& ev) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        windowToBuffer(wx, wy, ww, wh, bufW_, bufH_, ev.x, ev.y);
    }

    static int buttonBit(int sdlButton) {
        switch (sdlButton) {
            case SDL_BUTTON_LEFT: return 1;
            case SDL_BUTTON_RIGHT: return 2;
            case SDL_BUTTON_MIDDLE: return 4;
            default: return 0;
        }
    }

    void push(const PlatformEvent& ev) {
        if (pendingCount_ == pending_.size()) return;  // more typed at once than fits: dropped
        pending_[(pendingFirst_ + pendingCount_) % pending_.size()] = ev;
        ++pendingCount_;
    }

    bool takePending(PlatformEvent& ev) {
        if (pendingCount_ == 0) return false;
        ev = pending_[pendingFirst_];
        pendingFirst_ = (pendingFirst_ + 1) % pending_.size();
        --pendingCount_;
        return true;
    }

    // A gamepad input is down while any of its sources holds it (bit 1 the button or trigger,
    // bit 2 the left stick for the d-pad's directions); each change is one event.
    void padSource(int input, int bit, bool on) {
        if (input < 0 || input >= kPadInputs) return;
        const bool was = padHeld_[size_t(input)] != 0;
        padHeld_[size_t(input)] = uint8_t(on ? padHeld_[size_t(input)] | bit : padHeld_[size_t(input)] & ~bit);
        const bool is = padHeld_[size_t(input)] != 0;
        if (was == is) return;
        PlatformEvent p;
        p.type = is ? PlatformEvent::PadDown : PlatformEvent::PadUp;
        p.key = input;
        push(p);
    }

    void padAxis(int axis, int value) {
        // Past about 40 % the stick holds a direction and a trigger is pulled.
        constexpr int kStickDeadZone = 13000;
        constexpr int kTriggerPoint = 13000;
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                padSource(kPadLeft, 2, value < -kStickDeadZone);
                padSource(kPadRight, 2, value > kStickDeadZone);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                padSource(kPadUp, 2, value < -kStickDeadZone);
                padSource(kPadDown, 2, value > kStickDeadZone);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                padSource(kPadLeftTrigger, 1, value > kTriggerPoint);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                padSource(kPadRightTrigger, 1, value > kTriggerPoint);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
            case SDL_CONTROLLER_AXIS_RIGHTY: {
                double& v = axis == SDL_CONTROLLER_AXIS_RIGHTX ? aimX_ : aimY_;
                v = std::clamp(value / 32767.0, -1.0, 1.0);
                // Inside the dead zone the stick rests.
                const bool rest = std::hypot(aimX_, aimY_) < kStickDeadZone / 32767.0;
                if (rest && aimResting_) break;
                aimResting_ = rest;
                PlatformEvent p;
                p.type = PlatformEvent::PadAim;
                p.x = rest ? 0 : aimX_;
                p.y = rest ? 0 : aimY_;
                push(p);
                break;
            }
            default:
                break;
        }
    }

    // Opens a pad that was plugged in; closes one that was pulled, letting go of what it held.
    void padPlugged(const SDL_Event& e) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            return;
        }
        auto it = pads_.find(e.cdevice.which);
        if (it == pads_.end()) return;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        for (int i = 0; i < kPadInputs; ++i) {
            padSource(i, 1, false);
            padSource(i, 2, false);
        }
        aimX_ = aimY_ = 0;
        if (!aimResting_) padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    }

    // Turns one SDL event into game events (the first into ev, the rest queued); false when
    // the event means nothing to the game.
    bool translate(const SDL_Event& e, PlatformEvent& ev) {
        ev = PlatformEvent{};
        switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                padPlugged(e);
                return takePending(ev);
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button < kPadLeftTrigger)
                    padSource(e.cbutton.button, 1, e.type == SDL_CONTROLLERBUTTONDOWN);
                return takePending(ev);
            case SDL_CONTROLLERAXISMOTION:
                padAxis(e.caxis.axis, e.caxis.value);
                return takePending(ev);
            case SDL_QUIT:
                ev.type = PlatformEvent::Quit;
                return true;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    ev.type = PlatformEvent::Quit;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw();
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int vk = virtualKey(e.key.keysym.sym);
                bool down = e.type == SDL_KEYDOWN;
                // Backspace, Enter and Escape also type their character, as text entry expects.
                if (down && (vk == 8 || vk == 13 || vk == 27)) {
                    PlatformEvent c;
                    c.type = PlatformEvent::Char;
                    c.ch = vk;
                    push(c);
                }
                if (vk == 0) return takePending(ev);
                ev.type = down ? PlatformEvent::KeyDown : PlatformEvent::KeyUp;
                ev.key = vk;
                return true;
            }
            case SDL_TEXTINPUT:
                for (int code : utf8ToCp1252(e.text.text)) {
                    PlatformEvent c;
                    c.type = PlatformEvent::Char;
                    c.ch = code;
                    push(c);
                }
                return takePending(ev);
            case SDL_MOUSEMOTION:
                ev.type = PlatformEvent::MouseMove;
                mouseAt(e.motion.x, e.motion.y, ev);
                ev.button = ((e.motion.state & SDL_BUTTON_LMASK) ? 1 : 0) |
                            ((e.motion.state & SDL_BUTTON_RMASK) ? 2 : 0) |
                            ((e.motion.state & SDL_BUTTON_MMASK) ? 4 : 0);
                heldButtons_ = ev.button;
                return true;
            case SDL_MOUSEBUTTONDOWN:
                mouseAt(e.button.x, e.button.y, ev);
                ev.button = buttonBit(e.button.button);
                if (ev.button == 0) return false;
                heldButtons_ |= ev.button;
                // The second press of a double click is the double click itself.
                ev.type = (ev.button == 1 && e.button.clicks % 2 == 0)
                              ? PlatformEvent::DoubleClick
                              : PlatformEvent::MouseDown;
                return true;
            case SDL_MOUSEWHEEL: {
                int notches = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches == 0) return false;
                ev.type = PlatformEvent::Wheel;
                ev.button = notches;
                return true;
            }
            case SDL_MOUSEBUTTONUP: {
                const int bit = buttonBit(e.button.button);
                if (bit == 0) return false;
                heldButtons_ &= ~bit;
                mouseAt(e.button.x, e.button.y, ev);
                ev.type = PlatformEvent::MouseUp;
                ev.button = heldButtons_;
                // The left button released after a single press is a click, after the release.
                if (bit == 1 && e.button.clicks % 2 != 0) {
                    PlatformEvent c = ev;
                    c.type = PlatformEvent::Click;
                    c.button = 1;
                    push(c);
                }
                return true;
            }
            default:
                return false;
        }
    }

    bool inited_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;   // the frame for the renderer (no renderer: none)
    int texW_ = 0, texH_ = 0;    // size of the texture
    bool locked_ = false;               // the texture is handed out as the frame target
    SDL_Surface* target_ = nullptr;     // the window's pixels handed out as the frame target
    SDL_Surface* frameSurface_ = nullptr;  // points at a frame scaled into the window's pixels
    bool shown_ = false;                // a frame is in the window's pixels
    int bufW_ = 1024, bufH_ = 768;  // back-buffer size the mouse maps to
    int heldButtons_ = 0;           // mouse buttons down (1 left, 2 right, 4 middle)
    bool padsInited_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;  // open pads by instance
    std::array<uint8_t, kPadInputs> padHeld_{};           // sources holding each input
    double aimX_ = 0, aimY_ = 0;                          // the right stick
    bool aimResting_ = true;
    std::array<PlatformEvent, 64> pending_{};  // game events still to hand out
    size_t pendingFirst_ = 0;
    size_t pendingCount_ = 0;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& opt, std::string& error) {
    auto p = std::make_unique<SdlPlatform>();
    if (!p->open(opt, error)) return nullptr;
    return p;
}

void showStartError(std::string_view title, std::string_view text) {
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, cp1252ToUtf8(title).c_str(), cp1252ToUtf8(text).c_str(),
                                 nullptr) != 0)
        std::fprintf(stderr, "%s: %s (%s)\n", cp1252ToUtf8(title).c_str(), cp1252ToUtf8(text).c_str(), SDL_GetError());
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace korvat
