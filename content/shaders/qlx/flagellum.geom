#version 330 core
// Ribbons are seen from both sides whatever the culling state: every triangle goes out twice,
// as it is and reversed with its normal turned over, and the fragment stage keeps only the
// copy that faces the camera (culling, when on, already drops the other).
layout(triangles) in;
layout(triangle_strip, max_vertices = 6) out;

in vec3 viewPosition[];
in vec3 viewNormal[];
in vec2 uv[];

out vec3 ribbonPosition;
out vec3 ribbonNormal;
out vec2 ribbonUV;

void main()
{
    for (int copy = 0; copy < 2; ++copy) {
        float facing = copy == 0 ? 1.0 : -1.0;
        for (int k = 0; k < 3; ++k) {
            int i = copy == 0 ? k : 2 - k;
            ribbonPosition = viewPosition[i];
            ribbonNormal = facing * viewNormal[i];
            ribbonUV = uv[i];
            gl_Position = gl_in[i].gl_Position;
            EmitVertex();
        }
        EndPrimitive();
    }
}
