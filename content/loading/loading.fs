#version 330 core
// Loading screen: the picture fading in from black, a thin warm progress bar along the bottom
// that fills as content loads, and a soft vignette. params = (fade, progress).
uniform sampler2D loading;
uniform vec2 params;
in vec2 uv;
out vec4 color;

void main()
{
    float fade = clamp(params.x, 0.0, 1.0);
    float progress = clamp(params.y, 0.0, 1.0);
    vec3 picture = texture(loading, uv).rgb;

    vec2 centred = uv - 0.5;
    float vignette = smoothstep(0.85, 0.25, length(centred * vec2(1.0, 0.8)));
    picture *= mix(0.55, 1.0, vignette);

    // The bar: a dim track, the filled part in amber with a brighter leading edge.
    float inBar = step(0.06, uv.y) * step(uv.y, 0.068) * step(0.2, uv.x) * step(uv.x, 0.8);
    float along = (uv.x - 0.2) / 0.6;
    float filled = step(along, progress);
    float edge = smoothstep(0.02, 0.0, abs(along - progress));
    vec3 amber = vec3(1.0, 0.62, 0.25);
    vec3 bar = mix(vec3(0.12, 0.1, 0.16), amber, filled) + amber * edge * 0.6;
    picture = mix(picture, bar, inBar * 0.9);

    color = vec4(picture * fade, 1.0);
}
