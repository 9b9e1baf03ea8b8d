// Which renderer SdlWindow picks under a private X server, where GL (if any) draws on the CPU.
#include "render/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "XvfbDisplay.h"

namespace varnok {
namespace {

// Opens real windows on the suite's X server and checks which renderer comes back for a mix of
// options and SDL_RENDER_DRIVER. Two tests first open a probe window that accepts GL on the CPU,
// and let what it reports decide whether to skip or what to expect. Environment variables are
// shared by the whole process, so they are cleared before a test and the driver choice again after
// it.
class SdlWindowTest : public test::XvfbSuite<testing::Test> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        // What this test sets, not what the shell running it had.
        unsetenv("SDL_RENDER_DRIVER");
        // SDL_GetHint prefers the environment to a hint of ordinary priority, so a leftover value
        // could decide the check in SoftwareOnRequest.
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    void TearDown() override { unsetenv("SDL_RENDER_DRIVER"); }

    // A failed open is recorded here but still returns null, so callers assert on the window
    // before using it.
    static std::unique_ptr<SdlWindow> Open(bool software, bool cpuGl) {
        WindowOptions options;
        options.vsync = false;
        options.hidden = true;
        options.software = software;
        options.cpuGl = cpuGl;
        std::string error;
        auto window = SdlWindow::Open(options, &error);
        EXPECT_TRUE(window) << error;
        return window;
    }

};


TEST_F(SdlWindowTest, AGlThatDrawsOnTheCpuGivesWayToTheSoftwareRenderer) {
    std::string gl;
    {
        auto window = Open(false, true);
        ASSERT_TRUE(window);
        if (window->RendererName() == "software") GTEST_SKIP() << "no GL here at all";
        gl = window->GlRenderer();
        EXPECT_FALSE(gl.empty());
    }
    // The probe window is already closed here; only its GL name outlives the block.
    auto window = Open(false, false);
    ASSERT_TRUE(window);
    if (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos) {
        EXPECT_EQ(window->RendererName(), "software") << "GL is " << gl;
        EXPECT_TRUE(window->GlRenderer().empty());
    } else {
        EXPECT_NE(window->RendererName(), "software") << "GL is " << gl;
    }
}

TEST_F(SdlWindowTest, SoftwareOnRequest) {
    auto window = Open(true, false);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->RendererName(), "software");
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(window->Renderer(), &info), 0);
    EXPECT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u);
    // Its frames go to the X server directly, not through a GL texture.
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint, "0");
}

TEST_F(SdlWindowTest, SdlRenderDriverHasTheLastWord) {
    {
        auto probe = Open(false, true);
        ASSERT_TRUE(probe);
        if (probe->RendererName() != "opengl") GTEST_SKIP() << "no OpenGL renderer here";
    }
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    auto window = Open(false, false);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->RendererName(), "opengl");
    // Without this, the assignment below would open the second window while the first still
    // exists.
    window.reset();
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The probe got opengl with these same options, so software can only come from the variable.
    window = Open(false, true);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->RendererName(), "software");
}

}  // namespace
}  // namespace varnok
