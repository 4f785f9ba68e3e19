#version 330 core
// The end text multiplies the frame: at "fade" 0 by one (the frame unchanged), at 1 by the
// picture ("loading", the "endtext" image) times `lift`, which leaves the frame dark round the
// letters and lets the town through them a little brighter than it was.
in vec2 uv;

uniform sampler2D loading;
uniform float fade;

out vec4 fragColor;

const float lift = 2.0;

void main()
{
    vec3 text = texture(loading, uv).rgb * lift;
    fragColor = vec4(mix(vec3(1.0), text, clamp(fade, 0.0, 1.0)), 1.0);
}
