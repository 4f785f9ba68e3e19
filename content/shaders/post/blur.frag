#version 330 core
// One axis of the depth-of-field blur: TexelSize is (1/width, 0) for the horizontal pass and
// (0, 1/height) for the vertical one. Iterations widen it by reading the previous result.
#include <include/post/gauss.glsl>

in vec2 uv;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 TexelSize;

void main()
{
    fragColor = vec4(gaussian9(tex, uv, TexelSize * 1.5), 1.0);
}
