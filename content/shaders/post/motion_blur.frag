#version 330 core
// Camera motion blur: each pixel's world position (CurrentMatrix: clip to world of this frame)
// is projected with last frame's view-projection (PreviousMatrix); the colour is averaged along
// the screen path between the two. The path is capped so a camera cut does not smear the frame.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D color_buffer;
uniform sampler2D depth_buffer;
uniform vec2 TexelSize;
uniform mat4 PreviousMatrix;
uniform mat4 CurrentMatrix;

void main()
{
    float d = texture(depth_buffer, uv).r;
    vec4 clip = vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    vec4 world = CurrentMatrix * clip;
    vec2 velocity = vec2(0.0);
    if (abs(world.w) < 1e-12) {
        fragColor = texture(color_buffer, uv);
        return;
    }
    world /= world.w;
    vec4 previous = PreviousMatrix * world;
    if (previous.w > 1e-6)
        velocity = (clip.xy - previous.xy / previous.w) * 0.5;
    // At most 48 texels of smear.
    float limit = 48.0 * length(TexelSize);
    float speed = length(velocity);
    if (speed > limit)
        velocity *= limit / speed;

    const int taps = 12;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < taps; ++i) {
        float t = float(i) / float(taps - 1) - 0.5;
        sum += texture(color_buffer, uv - velocity * t).rgb;
    }
    fragColor = vec4(sum / float(taps), 1.0);
}
