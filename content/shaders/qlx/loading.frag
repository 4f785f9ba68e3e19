#version 330 core
// The end text multiplies the frame: at "fade" 0 by one (the frame unchanged), at 1 by the
// picture ("loading", the "endtext" image) times `lift`, which leaves the frame dark round the
// letters and lets the town through them a little brighter than it was. The picture is drawn as
// it should look (gamma 2.2): the frame it multiplies is linear light.
in vec2 uv;

uniform sampler2D loading;
uniform float fade;

out vec4 fragColor;

const float lift = 2.5;

void main()
{
    vec3 text = pow(texture(loading, uv).rgb, vec3(2.2)) * lift;
    fragColor = vec4(mix(vec3(1.0), text, clamp(fade, 0.0, 1.0)), 1.0);
}
