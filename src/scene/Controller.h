// Controllers animate a node: on every node update each evaluates its envelopes at the update
// time and writes the result into the node. Whoever attaches a controller also sets the flags
// that make the node use the fields written (and the animated flag).
#pragma once

#include "core/Object.h"
#include "scene/Envelope.h"
#include "scene/Node.h"

class Controller : public Object {
public:
    virtual void update(Node* node, float time) = 0;
};

// position = (e0, e1, e2)
class PositionController : public Controller {
public:
    PositionController(Envelope* x, Envelope* y, Envelope* z);
    void update(Node* node, float time) override;
    Ref<Envelope> envelopes[3];
};

// rotation = (-e0, -e1, -e2): scene files turn the other way round
class RotationController : public Controller {
public:
    RotationController(Envelope* heading, Envelope* pitch, Envelope* bank);
    void update(Node* node, float time) override;
    Ref<Envelope> envelopes[3];
};

// scale = (e0, e1, e2)
class ScaleController : public Controller {
public:
    ScaleController(Envelope* x, Envelope* y, Envelope* z);
    void update(Node* node, float time) override;
    Ref<Envelope> envelopes[3];
};

// position = (e0, e1, e2), rotation = (-e3, -e4, -e5)
class PositionRotationController : public Controller {
public:
    PositionRotationController(Envelope* x, Envelope* y, Envelope* z, Envelope* heading,
                               Envelope* pitch, Envelope* bank);
    void update(Node* node, float time) override;
    Ref<Envelope> envelopes[6];
};

// position = (e0, e1, e2), rotation = (pi - e3, e4, e5): cameras look down their -Z
class CameraController : public Controller {
public:
    CameraController(Envelope* x, Envelope* y, Envelope* z, Envelope* heading, Envelope* pitch,
                     Envelope* bank);
    void update(Node* node, float time) override;
    Ref<Envelope> envelopes[6];
};

// the light's intensity = e0 (the node must be a light)
class LightIntensityController : public Controller {
public:
    explicit LightIntensityController(Envelope* intensity);
    void update(Node* node, float time) override;
    Ref<Envelope> envelope;
};

// hidden while the dissolve is above one half
class ObjectDissolveController : public Controller {
public:
    explicit ObjectDissolveController(Envelope* dissolve);
    void update(Node* node, float time) override;
    Ref<Envelope> envelope;
};

// shown while start <= time <= end
class StartStopController : public Controller {
public:
    StartStopController(float start, float end) : start(start), end(end) {}
    void update(Node* node, float time) override;
    float start;
    float end;
};

// The controlled node takes the source's local and world matrices (and world position) as they
// stand: the clock's wave-3 nodes ride the clock's parent this way. The node's flags become
// "both matrices cached" so its own update keeps what was copied; the source must be updated
// before the node in the frame (earlier in the tree).
class ClockParentTransform : public Controller {
public:
    explicit ClockParentTransform(Node* source) : source(source) {}
    void update(Node* node, float time) override;
    Ref<Node> source;
};
