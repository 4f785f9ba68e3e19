// GPU time per named pass of a frame: the deferred scene and its blit engine name their passes
// to this observer, which brackets each with an elapsed-time query. Header only: every frame
// benchmark includes it.
#pragma once

#include "core/Object.h"
#include "post/BlitEngine.h"
#include "rend/Query.h"

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

// One elapsed-time query per pass name, reused frame after frame; read after the frame.
struct PassTimer : BlitEngine::PassObserver {
    void beginPass(const char* name) override
    {
        Ref<Query>& query = queries[name];
        if (!query) {
            query = new Query(4);
            query->create();
        }
        order.push_back(name);
        query->begin();
        open = query.get();
    }
    void endPass() override { open->end(); }
    // Seconds of each pass this frame, added to totals; read as 64 bits (Query::getResult reads
    // 32, which clamps at 4.3 s). Waiting for the results ends the frame on the GPU too.
    double collect(std::map<std::string, double>& totals)
    {
        double sum = 0;
        for (const std::string& name : order) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(queries[name]->name, GL_QUERY_RESULT, &ns);
            totals[name] += static_cast<double>(ns) * 1e-9;
            sum += static_cast<double>(ns) * 1e-9;
        }
        order.clear();
        return sum;
    }

    std::map<std::string, Ref<Query>> queries;
    std::vector<std::string> order;
    Query* open = nullptr;
};
