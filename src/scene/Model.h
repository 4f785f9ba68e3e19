// The leaves that draw meshes: VAOModel binds a vertex array around its subtree; SubModel and
// ArrayModel draw one range of it (indexed, optionally instanced, or plain arrays).
#pragma once

#include "rend/MeshData.h" // DrawRange
#include "rend/VertexArrayObject.h"
#include "scene/Node.h"

class VAOModel : public State {
public:
    explicit VAOModel(VertexArrayObject* array = nullptr) : vertexArray(array) {}
    void apply(StateSet* stateSet) override;
    void restore(StateSet* stateSet) override;

    Ref<VertexArrayObject> vertexArray;
};

class SubModel : public Drawable {
public:
    explicit SubModel(const DrawRange& range) : range(range) {}
    // Instanced when the instance count is above 1.
    void draw(Device* device, float time) override;

    DrawRange range;
    int32_t instanceCount = 0;
};

class ArrayModel : public Drawable {
public:
    explicit ArrayModel(const DrawRange& range) : range(range) {}
    void draw(Device* device, float time) override;

    DrawRange range;
};
