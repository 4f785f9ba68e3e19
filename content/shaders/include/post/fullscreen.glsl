// Vertex stage of every post pass: the shared quad's corners (0..1) become the whole viewport
// and, unchanged, the texture coordinate. No projection: the quad is already in screen space.
in vec2 POSITION;
out vec2 uv;
void main()
{
    uv = POSITION;
    gl_Position = vec4(POSITION * 2.0 - 1.0, 0.0, 1.0);
}
