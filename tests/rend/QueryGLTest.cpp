// Queries on a real context: primitives generated and samples passed by real draws, the pending
// flag, and deletion.
#include "FullScreenDraw.h"
#include "rend/Query.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

TEST(QueryGL, CountsWhatTheDrawsBetweenBeginAndEndProduce)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    FullScreenDraw triangle;
    ASSERT_TRUE(triangle.ok());
    Ref<Framebuffer> framebuffer = colourTarget(4, 4);
    ASSERT_NE(framebuffer->name, 0u);
    framebuffer->bind();
    glViewport(0, 0, 4, 4);

    // Type indices follow the query table checked in RenderNamesTest: 0 primitives generated, 2
    // samples passed, 3 any samples passed. Each draw adds one triangle, so 3 draws give 3
    // primitives. Two draws over all 16 pixels of the 4 x 4 target pass 2 x 16 = 32 samples. The
    // any-samples query reports 1 as a yes.
    const struct { const char* name; int32_t type; int draws; uint32_t expected; } cases[] = {
        {"primitives generated", 0, 3, 3},
        {"samples passed over 4 x 4 pixels", 2, 2, 32},
        {"any samples passed", 3, 1, 1},
        {"nothing drawn", 0, 0, 0},
    };
    for (const auto& c : cases) {
        Ref<Query> query(new Query(c.type));
        query->create();
        EXPECT_FALSE(query->pending) << c.name;
        query->begin();
        for (int i = 0; i < c.draws; ++i)
            triangle.draw();
        query->end();
        // Right after end the result has not been read yet, so the query counts as pending.
        EXPECT_TRUE(query->pending) << c.name;
        EXPECT_EQ(query->getResult(), c.expected) << c.name;
        EXPECT_EQ(query->result, c.expected) << c.name;
        EXPECT_FALSE(query->pending) << c.name << ": the result has been read";
        const GLuint name = query->name;
        // Releasing the reference is expected to delete the GL query name.
        query = nullptr;
        EXPECT_FALSE(glIsQuery(name)) << c.name;
    }
    framebuffer->unbind();
    EXPECT_EQ(gl.logText(), "");
}
