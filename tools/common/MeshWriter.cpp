// MeshWriter: sections in the reader's order (mesh header, vertex attributes, indices, index
// bins), all little-endian through OutputStream. Draw-range vertex bounds are computed from
// the indices at write time so they can never disagree with them.
#include "MeshWriter.h"

#include "rend/Device.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tools {

namespace {

// Every section header carries this value after its tag, so all four sections share one version.
const uint16_t sectionVersion = 0x0101;

// Low byte first, to match the little-endian words OutputStream writes; used for header words and
// for 2-byte indices.
void writeU16(OutputStream& out, uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    out.write(bytes, 2);
}

// A section header is the four-byte tag, the shared version, then one word that is 0 for every
// section except "IDX ", where it holds the index size.
void writeHeader(OutputStream& out, const char tag[4], uint16_t word)
{
    out.writeTag(tag);
    writeU16(out, sectionVersion);
    writeU16(out, word);
}

void sub(const float a[3], const float b[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Leaves v untouched and answers false when its length is under 1e-12, so each caller can choose
// its own fallback; (0, 0, 0) is the usual case.
bool normalise(float v[3])
{
    const float length = std::sqrt(dot(v, v));
    if (length < 1e-12f)
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

Vec3 positionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// The vertex halfway along an edge: every attribute averaged, directions made unit length again
// (or taken from the edge's first end where the two cancel).
MeshVertex midpoint(const MeshVertex& a, const MeshVertex& b)
{
    // Positions and texcoords are averaged, while normals and tangents are summed here and made
    // unit length below, which gives the direction halfway between the two ends.
    MeshVertex m;
    for (int k = 0; k < 3; ++k) {
        m.position[k] = (a.position[k] + b.position[k]) * 0.5f;
        m.normal[k] = a.normal[k] + b.normal[k];
        m.tangent[k] = a.tangent[k] + b.tangent[k];
    }
    // Opposite normals such as (0, 1, 0) and (0, -1, 0) sum to zero and cannot be normalised, so
    // the first end's normal is kept.
    if (!normalise(m.normal))
        std::copy(a.normal, a.normal + 3, m.normal);
    if (!normalise(m.tangent))
        std::copy(a.tangent, a.tangent + 3, m.tangent);
    // Handedness is taken from one end rather than averaged, because averaging +1 and -1 would
    // give 0, which is no handedness at all.
    m.tangent[3] = a.tangent[3];
    for (int k = 0; k < 2; ++k)
        m.texcoord[k] = (a.texcoord[k] + b.texcoord[k]) * 0.5f;
    // The +1 rounds halves up: 0 and 255 give 256 / 2 = 128, and the largest sum, (255 + 255 + 1)
    // / 2, is still 255.
    for (int k = 0; k < 4; ++k)
        m.colour[k] = uint8_t((unsigned(a.colour[k]) + unsigned(b.colour[k]) + 1) / 2);
    return m;
}

// How many halvings the triangles need to fit a voxel capture at s cells per unit. Halving
// splits a triangle into four copies of itself at half the size, which fit at s exactly when
// the whole fits at s / 2. A triangle with a corner at infinity or NaN never fits: it is left
// for the generator's check to report.
int passesToFit(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& triangles,
                float s)
{
    // A triangle that still does not fit after 12 halvings stops counting there; voxelOverflows
    // will still report it.
    const int most = 12;
    int passes = 0;
    // passes only grows, and each triangle starts its search at the count reached so far, since
    // the whole range is split that many times anyway.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec3 a = positionOf(vertices[triangles[i]]), b = positionOf(vertices[triangles[i + 1]]),
                   c = positionOf(vertices[triangles[i + 2]]);
        if (!std::isfinite(voxelRecordBound(a, b, c, 1.0f)))
            continue;
        int k = passes;
        // ldexp(s, -k) is s / 2^k: with s = 8 and k = 3 the whole triangle is tested at 1 cell per
        // unit, which is the same as testing each piece after three halvings at 8.
        while (k < most && !fitsVoxelCapture(a, b, c, std::ldexp(s, -k)))
            ++k;
        passes = k;
    }
    return passes;
}

} // namespace

// Area comes from half the cross product's length. Example: legs of 1 along two axes at s = 4 give
// an area of 0.5 × 1 × 16 = 8 and a perimeter of (1 + 1.414 + 1) × 4 = 13.66, so the bound is 8 +
// 6.83 + 1 = 15.83.
float voxelRecordBound(Vec3 a, Vec3 b, Vec3 c, float s)
{
    const float area = 0.5f * length(cross(b - a, c - a)) * s * s;
    const float perimeter = (length(b - a) + length(c - b) + length(a - c)) * s;
    return area + 0.5f * perimeter + 1.0f;
}

// The longest edge in cells plus two cells of slack, squared. Example: the triangle with legs of 1
// at s = 4 gives (1.414 × 4 + 2)² ≈ 58.6.
float voxelColumnBound(Vec3 a, Vec3 b, Vec3 c, float s)
{
    const float longest = std::max({length(b - a), length(c - b), length(a - c)}) * s + 2.0f;
    return longest * longest;
}

bool fitsVoxelCapture(Vec3 a, Vec3 b, Vec3 c, float s)
{
    // Written so that a NaN anywhere does not fit.
    return voxelRecordBound(a, b, c, s) <= voxelRecordLimit
        && voxelColumnBound(a, b, c, s) <= voxelColumnLimit;
}

void MeshWriter::tessellateForVoxels(float s)
{
    // !(s > 0) also rejects NaN. Without ranges there is nothing to walk, because splitting is
    // done range by range.
    if (!(s > 0.0f) || ranges.empty())
        return;
    // Indices ahead of the first range (none from addTriangle) stay as they are.
    std::vector<uint32_t> result(indices.begin(), indices.begin() + ranges.front().firstIndex);
    // Each range runs from its firstIndex to the next range's firstIndex, or to the end of the
    // indices for the last range.
    for (size_t r = 0; r < ranges.size(); ++r) {
        const size_t first = size_t(ranges[r].firstIndex);
        const size_t end = r + 1 < ranges.size() ? size_t(ranges[r + 1].firstIndex) : indices.size();
        std::vector<uint32_t> triangles(indices.begin() + first, indices.begin() + end);
        // One pass count for the whole range means both triangles on a shared edge are split
        // equally often.
        const int passes = passesToFit(vertices, triangles, s);
        for (int pass = 0; pass < passes; ++pass) {
            // The map is rebuilt on every pass. It is keyed by the sorted index pair, so edges (a,
            // b) and (b, a) from neighbouring triangles get one shared midpoint vertex.
            std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
            const auto split = [&](uint32_t a, uint32_t b) {
                const auto key = std::minmax(a, b);
                const auto found = midpoints.find(key);
                if (found != midpoints.end())
                    return found->second;
                const uint32_t m = addVertex(midpoint(vertices[key.first], vertices[key.second]));
                midpoints.emplace(key, m);
                return m;
            };
            std::vector<uint32_t> finer;
            finer.reserve(triangles.size() * 4);
            for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
                const uint32_t ab = split(a, b), bc = split(b, c), ca = split(c, a);
                // Three corner triangles and the middle one, each keeping the parent's winding.
                // After p passes a range holds 4^p as many indices: 2 passes turn 6 indices into
                // 96.
                finer.insert(finer.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
            }
            triangles.swap(finer);
        }
        // Ranges are rebuilt in order into result, so each firstIndex is the running size of
        // result; for example, the second range starts right after the first range's grown index
        // list.
        ranges[r].firstIndex = int32_t(result.size());
        result.insert(result.end(), triangles.begin(), triangles.end());
    }
    // The original vertices stay, because they remain the corners of the finer triangles.
    indices.swap(result);
}

// Counts every whole triangle in the index list, whatever range it belongs to.
size_t MeshWriter::voxelOverflows(float s) const
{
    size_t overflows = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        overflows += !fitsVoxelCapture(positionOf(vertices[indices[i]]),
                                       positionOf(vertices[indices[i + 1]]),
                                       positionOf(vertices[indices[i + 2]]), s);
    return overflows;
}

// Vertices are never merged: each call appends one and answers its index.
uint32_t MeshWriter::addVertex(const MeshVertex& vertex)
{
    vertices.push_back(vertex);
    return uint32_t(vertices.size() - 1);
}

// The first triangle opens a range, so a writer that only ever calls addTriangle holds exactly one
// range. Indices are not checked against the vertex count.
void MeshWriter::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (ranges.empty())
        beginRange();
    indices.insert(indices.end(), {a, b, c});
}

// Only firstIndex is set here; index count and vertex bounds are derived from the indices in
// encode.
void MeshWriter::beginRange()
{
    DrawRange range;
    range.firstIndex = int32_t(indices.size());
    range.primitive = PrimitiveTriangles;
    ranges.push_back(range);
}

// The part's own ranges are not copied: all of its indices become this one range.
void MeshWriter::appendRange(const MeshWriter& part)
{
    beginRange();
    // Part indices are shifted past the existing vertices: with 100 vertices already present, the
    // part's index 0 becomes 100.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t index : part.indices)
        indices.push_back(base + index);
}

void MeshWriter::computeNormals()
{
    for (MeshVertex& v : vertices)
        std::fill(v.normal, v.normal + 3, 0.0f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        MeshVertex* t[3]
            = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
        float e1[3], e2[3], n[3];
        sub(t[1]->position, t[0]->position, e1);
        sub(t[2]->position, t[0]->position, e2);
        cross(e1, e2, n); // length is twice the area: the weighting comes for free
        for (MeshVertex* v : t)
            for (int k = 0; k < 3; ++k)
                v->normal[k] += n[k];
    }
    // A vertex no triangle touches, or whose face normals cancel, gets +y.
    for (MeshVertex& v : vertices)
        if (!normalise(v.normal)) {
            v.normal[0] = v.normal[2] = 0;
            v.normal[1] = 1;
        }
}

void MeshWriter::computeTangents()
{
    // Per-vertex sums, three floats each, of the u direction (along) and the v direction (across).
    std::vector<float> along(vertices.size() * 3, 0.0f), across(vertices.size() * 3, 0.0f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t id[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const MeshVertex& a = vertices[id[0]];
        const MeshVertex& b = vertices[id[1]];
        const MeshVertex& c = vertices[id[2]];
        float e1[3], e2[3];
        sub(b.position, a.position, e1);
        sub(c.position, a.position, e2);
        const float du1 = b.texcoord[0] - a.texcoord[0], dv1 = b.texcoord[1] - a.texcoord[1];
        const float du2 = c.texcoord[0] - a.texcoord[0], dv2 = c.texcoord[1] - a.texcoord[1];
        // This is the determinant of the UV edge matrix; it is zero when the three texcoords are
        // repeated or lie on one line.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-12f)
            continue;
        const float r = 1.0f / det;
        for (uint32_t v : id)
            for (int k = 0; k < 3; ++k) {
                // This solves e1 = du1·T + dv1·B and e2 = du2·T + dv2·B for T and B. Each triangle
                // adds its own solution, unweighted.
                along[v * 3 + k] += (e1[k] * dv2 - e2[k] * dv1) * r;
                across[v * 3 + k] += (e2[k] * du1 - e1[k] * du2) * r;
            }
    }
    for (size_t v = 0; v < vertices.size(); ++v) {
        MeshVertex& vertex = vertices[v];
        const float* n = vertex.normal;
        float t[3] = {along[v * 3], along[v * 3 + 1], along[v * 3 + 2]};
        // Removes the normal's component from the tangent. This is exact only when the normal is
        // already unit length, as computeNormals leaves it.
        const float d = dot(t, n);
        for (int k = 0; k < 3; ++k)
            t[k] -= n[k] * d;
        if (!normalise(t)) {
            // Any perpendicular will do; pick the axis least aligned with the normal.
            const float axis[3]
                = {std::fabs(n[0]) < 0.9f ? 1.0f : 0.0f, std::fabs(n[0]) < 0.9f ? 0.0f : 1.0f, 0};
            float side[3];
            cross(n, axis, side);
            cross(side, n, t); // never in place: cross reads its inputs while it writes
            if (!normalise(t))
                t[0] = 1, t[1] = t[2] = 0;
        }
        float b[3];
        cross(n, t, b);
        const float* bitangent = &across[v * 3];
        std::copy(t, t + 3, vertex.tangent);
        // w is -1 when n × t points against the accumulated v direction, which happens where the
        // UVs are mirrored.
        vertex.tangent[3] = dot(b, bitangent) < 0.0f ? -1.0f : 1.0f;
    }
}

// Values other than 2 or 4 in forceIndexSize fall through to the automatic choice; 0x10000
// vertices still fit, since the highest index is 0xFFFF.
int32_t MeshWriter::indexSize() const
{
    if (forceIndexSize == 2 || forceIndexSize == 4)
        return forceIndexSize;
    return vertices.size() <= 0x10000 ? 2 : 4;
}

void MeshWriter::encode(OutputStream& out) const
{
    // The file header carries no payload; the sections follow it directly.
    writeHeader(out, "RMSH", 0);

    writeHeader(out, "VTXA", 0);
    // Only attributes whose bit is in flags are written, so the reader needs the same flags.
    // Default flags give 3 + 3 + 4 + 2 floats = 48 bytes per vertex.
    out.writeUint32(flags);
    out.writeUint32(uint32_t(vertices.size()));
    for (const MeshVertex& v : vertices) {
        // The float attributes in storage order, then the colour bytes.
        const struct {
            uint32_t flag;
            const float* values;
            int count;
        } attributes[] = {{MeshPosition, v.position, 3},
                          {MeshNormal, v.normal, 3},
                          {MeshTangent, v.tangent, 4},
                          {MeshTexcoord, v.texcoord, 2}};
        for (const auto& attribute : attributes)
            if (flags & attribute.flag)
                for (int i = 0; i < attribute.count; ++i)
                    out.writeFloat(attribute.values[i]);
        if (flags & MeshColour)
            out.write(v.colour, 4);
    }

    const int32_t size = indexSize();
    writeHeader(out, "IDX ", uint16_t(size));
    out.writeUint32(uint32_t(indices.size()));
    for (uint32_t index : indices) {
        if (size == 2)
            writeU16(out, uint16_t(index));
        else
            out.writeUint32(index);
    }

    writeHeader(out, "IBIN", 0);
    out.writeUint32(uint32_t(ranges.size()));
    // Each range is written as six int32 words; its count and vertex span are derived here, so
    // they always match the current indices.
    for (size_t r = 0; r < ranges.size(); ++r) {
        DrawRange range = ranges[r];
        const size_t end
            = r + 1 < ranges.size() ? size_t(ranges[r + 1].firstIndex) : indices.size();
        range.indexCount = int32_t(end - size_t(range.firstIndex));
        // An empty range skips this step and writes lowestVertex and highestVertex as the
        // DrawRange already holds them.
        if (range.indexCount > 0) {
            const auto span
                = std::minmax_element(indices.begin() + range.firstIndex, indices.begin() + end);
            range.lowestVertex = int32_t(*span.first);
            range.highestVertex = int32_t(*span.second);
        }
        for (int32_t word : {range.firstIndex, range.reserved, range.indexCount, range.lowestVertex,
                             range.highestVertex, range.primitive})
            out.writeInt32(word);
    }
}

bool MeshWriter::save(const std::string& path) const
{
    OutputStream out;
    encode(out);
    // ".rmzh" anywhere in the path turns on compression, not only at the end: "a.rmzh.tmp" is
    // compressed too.
    return out.save(path, path.find(".rmzh") != std::string::npos);
}

} // namespace tools
