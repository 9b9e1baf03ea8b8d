// The game window's three ways to run: played by a person, a fixed number of frames, a benchmark.
#include "app/game/GameWindow.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <vector>

#include "app/game/GameKeys.h"
#include "app/game/GameSession.h"
#include "app/game/TablePictures.h"
#include "app/game/WindowScenes.h"
#include "menu/AdController.h"
#include "menu/SavedGame.h"
#include "http/HttpWorker.h"
#include "menu/FirebaseAuthController.h"
#include "menu/WebService.h"
#include "platform/DataDir.h"
#include "platform/Preferences.h"
#include "platform/Debug.h"
#include "render/SceneRenderer.h"
#include "render/SdlWindow.h"
#include "render/UiPictures.h"
#include "platform/Localisation.h"
#include "ui/UiLayer.h"

namespace varnok {

namespace {

using Clock = std::chrono::steady_clock;

// Set before main runs: start-up is measured from here to the first frame shown.
const Clock::time_point PROCESS_START = Clock::now();

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::string Fixed(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

// Asking SDL then only probes drivers that print their own complaints.
bool NoDisplayNamed() { return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("SDL_VIDEODRIVER"); }

// Drivers that draw into memory only, unless SDL_VIDEODRIVER asked for them.
bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy") return true;
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    return wanted != nullptr && name == wanted;
}

}  // namespace

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int GameWindow::Run(const GameOptions& options, Preferences& preferences, Localisation& texts,
                    std::ostream& out, std::ostream& err) {
    const bool bench = options.benchFrames.has_value();
    const bool virtualClock = bench || options.frames.has_value();
    WindowOptions windowOptions;
    windowOptions.vsync = !virtualClock;
    // Screenshots come from SDL's own renderer, the same pixels on every machine.
    windowOptions.software = options.frames.has_value();
    // A person gets the window back at the size it had; frames and benchmarks keep the design size.
    if (!virtualClock) {
        windowOptions.width = preferences.Get(Keys::WINDOW_WIDTH);
        windowOptions.height = preferences.Get(Keys::WINDOW_HEIGHT);
        windowOptions.fitDisplay = true;
    }
    std::string error;
    std::unique_ptr<SdlWindow> window;
    if (NoDisplayNamed()) error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else window = SdlWindow::Open(windowOptions, &error);
    // Without a display SDL falls back to a driver that shows nothing; only on request is that
    // a window.
    if (window && !IsRealDisplay(SDL_GetCurrentVideoDriver())) {
        error = std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" video driver";
        window.reset();
    }
    if (!window) {
        err << "varnok: no display for the game window (" << error
            << "); `varnok-tool simulate` plays games without one\n";
        return 1;
    }
    Debug::LogFormat("varnok: renderer {}", window->RendererName());

    FrameLoop loop;
    GameSessionOptions sessionOptions;
    sessionOptions.seed = options.seed;
    sessionOptions.watch = options.watch || bench;
    sessionOptions.dialogs = !sessionOptions.watch;
    if (!sessionOptions.watch) sessionOptions.lan = options.lan;
    if (!sessionOptions.watch) sessionOptions.online = options.online;
    if (options.serverHost) sessionOptions.menuOnline.host = *options.serverHost;
    if (options.serverPort) sessionOptions.menuOnline.port = *options.serverPort;
    sessionOptions.probeOpenRooms = !virtualClock;
    // Screenshot frames depend on the seed alone, so there a strong seat's card is taken at once.
    sessionOptions.strongInBackground = !options.frames.has_value();
    // Memory-only settings keep no game either.
    if (!sessionOptions.watch) sessionOptions.savedGameFile = SavedGame::FileFor(preferences);
    std::vector<std::string> problems = options.problems;
    std::optional<SavedGame> kept;
    // A table asked for by --variant is a person's game too: a kept game is offered first, or its
    // next round's save would replace it unseen.
    const bool personsTable = !options.watch && !options.benchFrames && !options.lan && options.sceneName;
    if (sessionOptions.savedGameFile && (options.StartsInMenu() || personsTable)) {
        std::string why;
        kept = SavedGame::Read(*sessionOptions.savedGameFile, &why);
        if (!why.empty()) problems.push_back(texts.Get("savedGameUnreadable") + "\n" + why);
    }
    const bool offerFirst = kept && personsTable;
    if (options.discoveryPort) {
        sessionOptions.menuLan.discoveryPort = *options.discoveryPort;
        if (sessionOptions.lan) sessionOptions.lan->discoveryPort = *options.discoveryPort;
    }
    sessionOptions.gameLogFile = options.gameLogFile;
    if (options.httpsTrustFile) sessionOptions.httpsTrustFile = *options.httpsTrustFile;
    AdController adController;
    adController.LoadFile(ResourceDir() / AdController::SHIPPED_FILE);
    const std::string propertiesUrl = options.propertiesUrl.value_or(preferences.Get(Keys::PROPERTIES_URL));
    if (!propertiesUrl.empty()) adController.Fetch(propertiesUrl);
    // The account service: off on the virtual clock (frames that depend on the seed alone) unless
    // --web names one, and without a data folder there is nowhere to keep a session.
    HttpWorker httpWorker;
    WebService webService(httpWorker, options.webUrl.value_or(preferences.Get(Keys::WEB_SERVICE_URL)));
    const bool withWeb = preferences.File() && (options.webUrl || !virtualClock);
    // A table opened straight from the command line plays as the account the menu signed in.
    std::filesystem::path webDir;
    if (withWeb) {
        webDir = preferences.File()->parent_path();
        webService.SetToken(FirebaseAuthController::KeptSession(webDir, preferences));
    }
    WindowScenes scenes(loop, preferences, texts, adController, sessionOptions,
                        options.StartsInMenu() || offerFirst ? "MenuScene" : options.sceneName.value_or("SchieberScene"),
                        withWeb ? &webService : nullptr, webDir);
    scenes.onTextInput = [](bool on) {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    };
    scenes.SetPixelSize(window->PixelWidth(), window->PixelHeight());
    // The question comes first, so the problems stand above it and are read before it.
    if (kept) scenes.OfferResume(*kept, offerFirst ? options.sceneName : std::nullopt);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
        scenes.ShowProblems(texts.Get("problemTitle"), text);
    }

    SceneRenderer renderer(window->Renderer());
    TablePictures::Install(renderer);
    UiPictures::Install(renderer);
    renderer.SetImmediateCardScaling(options.frames.has_value());

    bool quit = false;
    WindowEvents events;
    events.onBack = [&] {
        if (scenes.OnBack()) quit = true;
    };
    events.onResize = [&](int width, int height) { scenes.SetPixelSize(width, height); };
    // Frames on the virtual clock depend on the seed alone: neither pointer nor keys are listened to.
    if (!virtualClock) {
        events.onPointer = [&](const PointerEvent& event) { scenes.OnPointer(event); };
        events.onKey = [&](int keycode, int modifiers) {
            if (const auto key = UiKeyFromSdl(keycode, modifiers)) scenes.OnKey(*key);
        };
        events.onText = [&](const char* text) { scenes.OnText(text); };
        events.onWheel = [&](const PointerEvent& event, int steps) { scenes.OnWheel(event, steps); };
        events.onFocus = [&](bool gained) { scenes.OnFocus(gained); };
    }
    // Typed text arrives only while a text field has the focus.
    SDL_StopTextInput();
    auto running = [&] { return !quit && !window->QuitRequested() && !scenes.QuitRequested(); };

    if (options.frames) {
        for (long frame = 1; frame <= *options.frames && running(); ++frame) {
            window->PumpEvents(scenes.GetScene(), events);
            loop.Advance(VIRTUAL_FRAME_SECONDS);
            renderer.Draw(scenes.GetScene());
            if (frame == *options.frames && options.screenshot &&
                !window->SaveScreenshot(*options.screenshot, &error)) {
                err << "varnok: cannot write the screenshot " << options.screenshot->string() << ": " << error
                    << "\n";
                return 1;
            }
            window->Present();
        }
        return 0;
    }

    if (bench) {
        const long frames = *options.benchFrames;
        std::vector<double> frameMs;
        frameMs.reserve(static_cast<std::size_t>(frames));
        double rssStart = 0.0;
        const double cpuStart = CpuSeconds();
        for (long frame = 1; frame <= frames && running(); ++frame) {
            const Clock::time_point start = Clock::now();
            window->PumpEvents(scenes.GetScene(), events);
            loop.Advance(VIRTUAL_FRAME_SECONDS);
            renderer.Draw(scenes.GetScene());
            window->Present();
            frameMs.push_back(Seconds(Clock::now() - start) * 1000.0);
            if (frame == std::min(frames, BENCH_WARM_FRAMES)) rssStart = ResidentMiB();
        }
        const double cpu = CpuSeconds() - cpuStart;
        const double rssEnd = ResidentMiB();
        const std::size_t n = frameMs.size();
        double mean = 0.0;
        for (double ms : frameMs) mean += ms;
        mean = n ? mean / static_cast<double>(n) : 0.0;
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t p99Index =
            n ? std::min(n - 1, static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1) : 0;
        const double p99 = n ? sorted[p99Index] : 0.0;
        out << "{\"frames\":" << n << ",\"meanFrameMs\":" << Fixed(mean, 3) << ",\"p99FrameMs\":" << Fixed(p99, 3)
            << ",\"cpuMsPerFrame\":" << Fixed(n ? cpu * 1000.0 / static_cast<double>(n) : 0.0, 3)
            << ",\"rssStartMiB\":" << Fixed(rssStart, 2) << ",\"rssEndMiB\":" << Fixed(rssEnd, 2) << ",\"renderer\":\"" << window->RendererName()
            << "\"}\n";
        return 0;
    }

    Clock::time_point last = Clock::now();
    bool firstFrame = true;
    while (running()) {
        const Clock::time_point start = Clock::now();
        window->PumpEvents(scenes.GetScene(), events);
        loop.Step(Seconds(start - last));
        last = start;
        renderer.Draw(scenes.GetScene());
        window->Present();
        if (firstFrame) {
            firstFrame = false;
            Debug::LogFormat("varnok: {} shown {} ms after the start", scenes.SceneName(),
                             Fixed(Seconds(Clock::now() - PROCESS_START) * 1000.0, 0));
        }
        // A renderer without vsync would spin: keep to the display's pace.
        const double spent = Seconds(Clock::now() - start);
        if (spent < REAL_FRAME_SECONDS) SDL_Delay(static_cast<Uint32>((REAL_FRAME_SECONDS - spent) * 1000.0));
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window->Handle(), &width, &height);
    if (width > 0 && height > 0) {
        preferences.Set(Keys::WINDOW_WIDTH, width);
        preferences.Set(Keys::WINDOW_HEIGHT, height);
        if (!preferences.Save(&error)) err << "varnok: the settings were not saved: " << error << "\n";
    }
    return 0;
}

}  // namespace varnok
