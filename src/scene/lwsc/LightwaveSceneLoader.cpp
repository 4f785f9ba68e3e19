// LightwaveSceneLoader, reading: lines, the keyword table, envelope and image blocks, and the
// linking of items into a parent/child forest. Keywords are matched as substrings anywhere in a
// line, in table order, and the first one found wins: the order is what keeps "LightIntensity"
// from taking "LightIntensity (envelope)" lines and "BoneStrength" from taking
// "ScaleBoneStrength" ones. Nothing here touches the scene graph or GL.
#include "scene/lwsc/LightwaveSceneLoader.h"

#include "core/Log.h"
#include "rend/Texture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const sourceUnit = "src/LightwaveSceneLoader";
const char* const openFunction = "LightwaveSceneLoader::open";
// The line the reader-error report names: where the scene reader has always said it saw it.
constexpr int readerErrorLine = 370;

// Scene files are a few hundred kilobytes at most; a larger text is damage or a bomb.
constexpr size_t maxSceneBytes = size_t(64) << 20;

// A line holds at most 255 characters. Every %s scan below reads into a buffer of a whole line
// with a width of 255, so no word of a line can overrun it.
constexpr size_t maxLineLength = 255;
#define LWSC_WORD "%255s"
static_assert(maxLineLength == 255, "LWSC_WORD's width must match the line length");

constexpr float degreesToRadians = 0.017453292f;
constexpr float oneSixtieth = 0.016666668f; // key times: seconds · timeScale / 60

// The file's lines, one at a time.
class LineReader {
public:
    LineReader(const char* text, size_t size) : text(text), size(size) {}

    // False at the end of the text. The line ends at its first carriage return (and, for the
    // string functions that read it, at a NUL byte). A line longer than 255 characters is cut
    // there and the rest of it, up to its line feed, skipped: one file line is always exactly
    // one line here. (Reading the rest as a line of its own, as a fixed-size line reader would,
    // could pass it off as a key count or the "}" of a block.)
    bool next()
    {
        if (position >= size)
            return false;
        const char* begin = text + position;
        const size_t left = size - position;
        const char* feed = static_cast<const char*>(std::memchr(begin, '\n', left));
        const size_t length = feed ? static_cast<size_t>(feed - begin) : left;
        position += feed ? length + 1 : length;
        const size_t kept = std::min(length, maxLineLength);
        std::memcpy(buffer, begin, kept);
        buffer[kept] = '\0';
        if (char* ret = std::strchr(buffer, '\r'))
            *ret = '\0';
        ++number;
        return true;
    }

    const char* line() const { return buffer; }
    int lineNumber() const { return number; }

private:
    const char* text;
    size_t size;
    size_t position = 0;
    int number = 0;
    char buffer[maxLineLength + 1] = {};
};

class SceneReader;
using KeywordHandler = bool (*)(SceneReader& reader, const char* line, const char* at);

struct Keyword {
    const char* text;
    bool createsItem; // the others fill the current item and are ignored before the first one
    KeywordHandler handle;
};

class SceneReader {
public:
    SceneReader(const char* text, size_t size, float timeScale, const std::string& sourceName,
                std::vector<SceneItem>& items, std::map<int32_t, int32_t>& itemIndexById)
        : lines(text, size), timeFactor(LightwaveSceneLoader::keyTimeFactor(timeScale)),
          sourceName(sourceName),
          items(items), itemIndexById(itemIndexById)
    {
    }

    // False for a wrong header (silently) or a refused envelope block (logged).
    bool read();

    SceneItem& item() { return items.back(); }
    void addItem(int32_t kind, bool haveId, unsigned id);
    // A new envelope goes into field whatever the block holds; false when the block is refused.
    bool readEnvelope(Ref<Envelope>& field);
    void readImage(SceneItem& target);

private:
    bool refuseKeyCount(long long declared, int keyLines);
    bool truncated(int firstLine);
    // Key lines before the block's closing "}", -1 when the text ends first.
    int countKeyLines() const;

    LineReader lines;
    float timeFactor;
    const std::string& sourceName;
    std::vector<SceneItem>& items;
    std::map<int32_t, int32_t>& itemIndexById;
};

// Field readers for the table: each scans the whole line into one field of the current item,
// "%*s" skipping its first word (the keyword, in any well-formed file; a keyword found later in
// the line leaves the scan reading the wrong words, as it always has). Values the line lacks
// keep what the field held.
template <float SceneItem::*field>
bool readFloat(SceneReader& r, const char* line, const char*)
{
    std::sscanf(line, "%*s %f", &(r.item().*field));
    return true;
}

template <float (SceneItem::*field)[3]>
bool readVec3(SceneReader& r, const char* line, const char*)
{
    float* v = r.item().*field;
    std::sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
    return true;
}

template <int32_t SceneItem::*field>
bool readInt(SceneReader& r, const char* line, const char*)
{
    std::sscanf(line, "%*s %d", &(r.item().*field));
    return true;
}

// Angles are written in degrees and kept in radians.
void scanDegrees(const char* line, float* out, int count)
{
    float value[3] = {0, 0, 0};
    const int got = std::sscanf(line, "%*s %f %f %f", &value[0], &value[1], &value[2]);
    for (int i = 0; i < got && i < count; ++i)
        out[i] = value[i] * degreesToRadians;
}

template <float SceneItem::*field>
bool readDegrees(SceneReader& r, const char* line, const char*)
{
    scanDegrees(line, &(r.item().*field), 1);
    return true;
}

template <float (SceneItem::*field)[3]>
bool readDegrees3(SceneReader& r, const char* line, const char*)
{
    scanDegrees(line, r.item().*field, 3);
    return true;
}

template <std::string SceneItem::*field>
bool readWord(SceneReader& r, const char* line, const char*)
{
    char word[maxLineLength + 1];
    if (std::sscanf(line, "%*s " LWSC_WORD, word) == 1)
        r.item().*field = word;
    return true;
}

// Ids are written in hexadecimal and kept as the 32-bit pattern they spell.
template <int32_t SceneItem::*field>
bool readId(SceneReader& r, const char* line, const char*)
{
    unsigned id = 0;
    if (std::sscanf(line, "%*s %X", &id) == 1)
        r.item().*field = static_cast<int32_t>(id);
    return true;
}

template <Ref<Envelope> SceneItem::*field>
bool readEnvelopeInto(SceneReader& r, const char*, const char*)
{
    return r.readEnvelope(r.item().*field);
}

// "AddLight", "AddBone", "AddCamera": an id and nothing else on the line.
template <int32_t kind>
bool addItemWithId(SceneReader& r, const char* line, const char*)
{
    unsigned id = 0;
    r.addItem(kind, std::sscanf(line, "%*s %X", &id) == 1, id);
    r.item().name = kind == ItemLight ? "Light" : kind == ItemCamera ? "Camera" : "";
    return true;
}

bool addNullObject(SceneReader& r, const char* line, const char* at)
{
    unsigned id = 0;
    char name[maxLineLength + 1] = "";
    const int got = std::sscanf(line, "%*s %X " LWSC_WORD, &id, name);
    r.addItem(ItemNullObject, got >= 1, id);
    r.item().name = name;
    r.item().source = at;
    return true;
}

bool addObjectLayer(SceneReader& r, const char* line, const char*)
{
    int layer = -1;
    unsigned id = 0;
    const int got = std::sscanf(line, "%*s %d %X", &layer, &id);
    r.addItem(ItemObjectLayer, got >= 2, id);
    if (got >= 1)
        r.item().layer = layer;
    const char* cut = std::strrchr(line, '/');
    if (!cut)
        cut = std::strrchr(line, ' ');
    r.item().name = cut ? cut + 1 : line;
    r.item().source = r.item().name;
    return true;
}

bool readLightName(SceneReader& r, const char* line, const char* at)
{
    readWord<&SceneItem::name>(r, line, at);
    r.item().source = at;
    return true;
}

bool readProjectionImage(SceneReader& r, const char*, const char*)
{
    r.readImage(r.item());
    if (!r.item().projectionImage.empty())
        r.item().lightType = 5;
    return true;
}

bool readChannel(SceneReader& r, const char* line, const char*)
{
    // The number first: reading the block reuses the line buffer line points into.
    int channel = -1;
    std::sscanf(line, "%*s %d", &channel);
    Ref<Envelope> envelope;
    if (!r.readEnvelope(envelope))
        return false;
    if (channel >= 0 && channel < ChannelSlots) {
        r.item().channels[channel] = envelope;
        if (envelope->getKeyCount() >= 2)
            r.item().animated[channel / 3] = 1;
    }
    return true;
}

// The keyword table, in matching order. Handlers answer false only when the whole file must be
// refused.
const Keyword keywords[] = {
    {"AddNullObject ", true, addNullObject},
    {"AddBone", true, addItemWithId<ItemBone>},
    {"BoneName", false, readWord<&SceneItem::name>},
    {"BoneRestPosition", false, readVec3<&SceneItem::boneRestPosition>},
    {"BoneRestDirection", false, readDegrees3<&SceneItem::boneRestDirection>},
    {"BoneRestLength", false, readFloat<&SceneItem::boneRestLength>},
    {"ScaleBoneStrength", false, readFloat<&SceneItem::scaleBoneStrength>},
    {"BoneStrength", false, readFloat<&SceneItem::boneStrength>},
    {"BoneWeightMapName", false, readWord<&SceneItem::boneWeightMap>},
    {"AddLight", true, addItemWithId<ItemLight>},
    {"LightName", false, readLightName},
    {"ShadowType", false, readInt<&SceneItem::shadowType>},
    {"LightColor", false, readVec3<&SceneItem::lightColor>},
    {"LightIntensity (envelope)", false, readEnvelopeInto<&SceneItem::intensityEnvelope>},
    {"LightIntensity", false, readFloat<&SceneItem::lightIntensity>},
    {"LightType", false, readInt<&SceneItem::lightType>},
    {"LightFalloffType", false, readInt<&SceneItem::falloffType>},
    {"LightRange", false, readFloat<&SceneItem::lightRange>},
    {"LightConeAngle", false, readDegrees<&SceneItem::coneAngle>},
    {"LightEdgeAngle", false, readDegrees<&SceneItem::edgeAngle>},
    {"LightProjImage", false, readProjectionImage},
    {"AddCamera", true, addItemWithId<ItemCamera>},
    {"ObjectDissolve (envelope)", false, readEnvelopeInto<&SceneItem::dissolve>},
    {"LoadObjectLayer ", true, addObjectLayer},
    {"NumChannels ", false, readInt<&SceneItem::channelCount>},
    {"Channel ", false, readChannel},
    {"TargetItem", false, readId<&SceneItem::targetId>},
    {"ParentItem", false, readId<&SceneItem::parentId>},
    {"PivotPosition ", false, readVec3<&SceneItem::pivot>},
};

bool SceneReader::read()
{
    if (!lines.next() || std::strncmp(lines.line(), "LWSC", 4) != 0)
        return false;
    if (!lines.next() || lines.line()[0] != '5')
        return false;
    while (lines.next()) {
        const char* line = lines.line();
        for (const Keyword& keyword : keywords) {
            const char* at = std::strstr(line, keyword.text);
            if (!at)
                continue;
            if ((keyword.createsItem || !items.empty()) && !keyword.handle(*this, line, at))
                return false;
            break;
        }
    }
    return true;
}

void SceneReader::addItem(int32_t kind, bool haveId, unsigned id)
{
    items.emplace_back();
    items.back().itemKind = kind;
    // A later item with the same id takes the id over. An item whose line gave no id is only
    // found by name.
    if (haveId)
        itemIndexById[static_cast<int32_t>(id)] = static_cast<int32_t>(items.size() - 1);
}

int SceneReader::countKeyLines() const
{
    LineReader ahead = lines;
    int keyLines = 0;
    while (ahead.next()) {
        if (std::strchr(ahead.line(), '}'))
            return keyLines;
        if (std::strstr(ahead.line(), "Key "))
            ++keyLines;
    }
    return -1;
}

bool SceneReader::readEnvelope(Ref<Envelope>& field)
{
    Ref<Envelope> envelope = new Envelope();
    field = envelope;
    const int firstLine = lines.lineNumber();
    if (!lines.next())
        return truncated(firstLine);
    if (!std::strstr(lines.line(), "{ Envelope"))
        return true; // the line is consumed; the envelope stays empty and evaluates to 0
    if (!lines.next())
        return truncated(firstLine);
    long long declared = 0;
    std::sscanf(lines.line(), "%lld", &declared);
    // The declared count sizes the key block. Trusting it would let one line ask for any amount
    // of memory, so it must be one the block's own key lines can fill (0 still counts as 1).
    const int keyLines = countKeyLines();
    if (keyLines < 0)
        return truncated(firstLine);
    if (declared < 0 || declared > keyLines)
        return refuseKeyCount(declared, keyLines);
    const int32_t count = declared == 0 ? 1 : static_cast<int32_t>(declared);
    EnvelopeKey* block = envelope->allocateKeyBlock(count);
    int32_t used = 0;
    while (lines.next()) {
        const char* line = lines.line();
        if (std::strchr(line, '}'))
            return true;
        if (std::strstr(line, "Key ")) {
            if (used == count)
                continue; // more keys than declared: the surplus is dropped
            EnvelopeKey* key = &block[used++];
            int16_t shape = static_cast<int16_t>(key->shape);
            float* p = key->param;
            std::sscanf(line, "%*s %f %f %hd %f %f %f %f %f %f %f", &key->value, &key->time, &shape,
                        &key->tension, &key->continuity, &key->bias, &p[0], &p[1], &p[2], &p[3]);
            key->shape = shape;
            key->time *= timeFactor;
            envelope->addKey(key);
        } else if (std::strstr(line, "Behaviors ")) {
            int16_t pre = static_cast<int16_t>(envelope->preBehavior);
            int16_t post = static_cast<int16_t>(envelope->postBehavior);
            std::sscanf(line, "%*s %hd %hd", &pre, &post);
            envelope->preBehavior = pre;
            envelope->postBehavior = post;
        }
    }
    return truncated(firstLine); // not reached: countKeyLines saw the "}"
}

void SceneReader::readImage(SceneItem& target)
{
    // The block ends at its closing brace or at the end of the text; only quoted lines name
    // the image, and they do not count braces.
    int depth = 0;
    while (lines.next()) {
        const char* line = lines.line();
        if (const char* quote = std::strchr(line, '"')) {
            const char* slash = std::strrchr(line, '/');
            const char* start = slash ? slash + 1 : quote + 1;
            const char* stop = std::strrchr(start, '.');
            target.projectionImage.assign(start, stop ? stop : start + std::strlen(start));
            continue;
        }
        if (std::strchr(line, '{'))
            ++depth;
        if (std::strchr(line, '}')) {
            if (depth <= 1)
                return;
            --depth;
        }
    }
}

bool SceneReader::refuseKeyCount(long long declared, int keyLines)
{
    Log::instance()->printf("%s: %s line %d: envelope key count %lld, but its block holds %d key "
                            "lines; refused",
                            openFunction, sourceName.c_str(), lines.lineNumber(), declared, keyLines);
    return false;
}

bool SceneReader::truncated(int firstLine)
{
    Log::instance()->printf("%s: %s ends inside the envelope begun on line %d; refused",
                            openFunction, sourceName.c_str(), firstLine);
    return false;
}

} // namespace

LightwaveSceneLoader::LightwaveSceneLoader(float timeScale) : timeScale(timeScale) {}

float LightwaveSceneLoader::keyTimeFactor(float timeScale) { return timeScale * oneSixtieth; }

LightwaveSceneLoader::~LightwaveSceneLoader() = default;

bool LightwaveSceneLoader::open(const std::string& path)
{
    items.clear();
    itemIndexById.clear();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<char> text;
    char chunk[65536];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof(chunk))) > 0) {
        if (text.size() + static_cast<size_t>(got) > maxSceneBytes) {
            gzclose(file);
            Log::instance()->printf("%s: %s holds more than %zu bytes of text; refused",
                                    openFunction, path.c_str(), maxSceneBytes);
            return false;
        }
        text.insert(text.end(), chunk, chunk + got);
    }
    // A damaged or cut gzip stream: zlib says so once everything it could inflate is read.
    int error = Z_OK;
    const char* message = gzerror(file, &error);
    if (got < 0 || (error != Z_OK && error != Z_STREAM_END)) {
        Log::instance()->writeLocated(sourceUnit, openFunction, readerErrorLine,
                                      message ? message : "read error");
        gzclose(file);
        return false;
    }
    gzclose(file);
    return openFromText(text.data(), text.size(), path);
}

bool LightwaveSceneLoader::openFromText(const char* text, size_t size, const std::string& sourceName)
{
    items.clear();
    itemIndexById.clear();
    SceneReader reader(text, size, timeScale, sourceName, items, itemIndexById);
    if (!reader.read()) {
        items.clear();
        itemIndexById.clear();
        return false;
    }
    link(sourceName);
    return true;
}

void LightwaveSceneLoader::link(const std::string& sourceName)
{
    const int32_t count = static_cast<int32_t>(items.size());
    std::vector<int32_t> parentIndex(items.size(), -1);
    for (int32_t i = 0; i < count; ++i) {
        const SceneItem& item = items[i];
        if (item.parentId == -1)
            continue;
        auto found = itemIndexById.find(item.parentId);
        if (found != itemIndexById.end()) {
            parentIndex[i] = found->second;
        } else {
            Log::instance()->printf("%s: %s: item \"%s\" names parent %X, which no item has; "
                                    "left unlinked",
                                    openFunction, sourceName.c_str(), item.name.c_str(),
                                    static_cast<unsigned>(item.parentId));
        }
    }

    // Parent ids may run in a circle (self-parenting included). Every item has at most one
    // parent, so each chain holds at most one cycle; the cycle's last item in file order stays
    // unlinked, which is what linking in file order and refusing the closing link gives. One
    // walk per item, each item entered once: linear, and nothing later recurses forever.
    enum : uint8_t { Unvisited, OnPath, Done };
    std::vector<uint8_t> state(items.size(), Unvisited);
    std::vector<int32_t> path;
    for (int32_t start = 0; start < count; ++start) {
        path.clear();
        int32_t at = start;
        while (at != -1 && state[at] == Unvisited) {
            state[at] = OnPath;
            path.push_back(at);
            at = parentIndex[at];
        }
        if (at != -1 && state[at] == OnPath) {
            const auto cycleBegin = std::find(path.begin(), path.end(), at);
            const int32_t last = *std::max_element(cycleBegin, path.end());
            Log::instance()->printf("%s: %s: item \"%s\" would close a parent cycle; left unlinked",
                                    openFunction, sourceName.c_str(), items[last].name.c_str());
            parentIndex[last] = -1;
        }
        for (int32_t i : path)
            state[i] = Done;
    }

    std::vector<SceneItem*> lastChild(items.size(), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        SceneItem& item = items[i];
        item.parentItem = item.firstChildItem = item.nextSiblingItem = nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = parentIndex[i];
        if (p == -1)
            continue;
        SceneItem& parent = items[p];
        items[i].parentItem = &parent;
        if (lastChild[p])
            lastChild[p]->nextSiblingItem = &items[i];
        else
            parent.firstChildItem = &items[i];
        lastChild[p] = &items[i];
    }
}

int32_t LightwaveSceneLoader::findItem(const std::string& name) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

std::string sceneFilePath(const std::string& dataDirectory, const std::string& name)
{
    return dataDirectory + "/scenes/" + name + ".lwz";
}

std::string cacheFilePath(const std::string& dataDirectory, const std::string& name)
{
    return dataDirectory + "/" + name + ".dat";
}
