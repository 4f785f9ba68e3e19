// The capture pass of a voxel scape, for the parts that dissolve models into cubes: their
// source sub-models drawn in world space through "qlx/voxelscape" with rasterisation off and
// transform feedback on, then drawables captured after them (each over its own vertex array,
// hidden once captured so it shows only as cubes). The part fills the lists when it builds its
// scene and calls setFrame and capture each frame the voxels are on.
#pragma once

#include "effects/VoxelScape.h"
#include "rend/Program.h"
#include "rend/VertexArrayObject.h"
#include "scene/Node.h"

#include <vector>

class Device;

struct VoxelCapture {
    struct Extra {
        Ref<VertexArrayObject> array;
        Ref<Drawable> drawable;
    };

    // The frame's uniforms: the camera's world position and viewing axis (the third row of its
    // world matrix, made unit length), the cells per unit s and the offset to a cell's centre.
    void setFrame(const float cameraWorld[16], float s);
    // With no source, hides cubeMaterial and captures nothing; otherwise shows it, captures the
    // sources in list order, then the extras, and ends with the scape's count of records.
    void capture(Device* device, VoxelScape& scape, Node* cubeMaterial, float time);

    Ref<Program> program;           // "qlx/voxelscape"
    Ref<VertexArrayObject> array;   // the source mesh's, built on program
    std::vector<Ref<Drawable>> sources;
    std::vector<Extra> extras;
    float camPos[3] = {0, 0, 0};
    float camDir[3] = {0, 0, 1};
    float vsSize = 1.0f;
    float vsCenter[3] = {0.5f, 0.5f, 0.5f};
};
