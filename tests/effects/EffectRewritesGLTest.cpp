// The effects' per-frame rewrites at the scenes' sizes (worm, clock tubes, tentacles, robot
// trail): once the first frame is done, a frame allocates nothing and reaches the GL through
// exactly one write-only map and unmap of one buffer, with no other buffer upload.
#include "effects/EffectRewrites.h"

#include "support/AllocationCounter.h"
#include "support/GLCalls.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

TEST(EffectRewritesGLTest, FramesAllocateNothingAndMapOneBufferWriteOnly)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    const effectrewrites::Rewrite rewrites[] = {
        effectrewrites::worm(),
        effectrewrites::extrusion(),
        effectrewrites::flagellum(),
        effectrewrites::trail(),
    };
    const std::string writeOnly = GLCalls::formatArg(GLenum(GL_WRITE_ONLY));
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        rewrite.frame(8.5f); // the first frame may still grow scratch storage
        startCountingAllocations();
        for (int frame = 1; frame <= 3; ++frame)
            rewrite.frame(8.5f + 0.02f * float(frame));
        EXPECT_EQ(stopCountingAllocations(), 0);

        GLCalls::start();
        rewrite.frame(9.0f);
        GLCalls::stop();
        const std::vector<std::string> maps = GLCalls::named("glMapBuffer");
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_NE(maps[0].find(", " + writeOnly + ")"), std::string::npos) << maps[0];
        EXPECT_EQ(GLCalls::named("glUnmapBuffer").size(), 1u);
        EXPECT_TRUE(GLCalls::named("glMapBufferRange").empty());
        EXPECT_TRUE(GLCalls::named("glBufferData").empty());
        EXPECT_TRUE(GLCalls::named("glBufferSubData").empty());
    }
    EXPECT_EQ(gl.logText(), "");
}
