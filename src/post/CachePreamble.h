// The blocks at the head of every part's cache ("data/<name>.dat"), in file order: the blit
// engine's "BLIT" block with its effects' blocks (BlitEngine::read and write), the camera-select
// envelope, the two detail parameters, the exposure envelope. The part's own blocks follow.
// One layout, read and written only here: the parts' common frame (DemoScene) reads it and writes
// it back, the content tool writes it, the preview tool reads it.
#pragma once

#include "core/Object.h"
#include "core/Stream.h"
#include "post/BlitEngine.h"
#include "scene/Envelope.h"

#include <initializer_list>

struct CachePreamble {
    // Read into when set, so the effects a part has set up take their values; a fresh engine
    // (its absent effects read past) when null.
    Ref<BlitEngine> blitEngine;
    Ref<Envelope> cameraSelect;
    float detailParams[2] = {1.0f, 1.0f};
    Ref<Envelope> exposure;

    // False on a wrong tag or a short block. The envelopes and the detail parameters change only
    // when every block read; the blit engine takes what was read until then.
    bool read(InputStream& stream);
    // False, before writing anything, when the engine or an envelope is missing; false when a
    // block cannot be written.
    bool write(OutputStream& stream) const;
};

// The layout the parts' own blocks share after the preamble: count raw floats, then envelopes
// ("ENVL"). Reading takes the values only when every block reads; writing refuses a missing
// envelope before writing anything.
bool readCacheBlocks(InputStream& stream, float* values, size_t count,
                     std::initializer_list<Ref<Envelope>*> envelopes);
bool writeCacheBlocks(OutputStream& stream, const float* values, size_t count,
                      std::initializer_list<const Envelope*> envelopes);
