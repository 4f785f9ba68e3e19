// Fuzz target: a part's whole cache file (its bytes after decompression) without a GL context:
// the common preamble -- the blit engine's "BLIT" block and its six effect blocks, the
// camera-select envelope, the detail parameters, the exposure envelope -- then the part's own
// blocks under every part's layout (PartCacheBlocks.h; the parts' classes need the whole engine,
// so their shared block reader stands in for them). Reading is all or nothing where the headers
// promise it; what is read has the sizes its contents say, writes back to as many bytes, and
// reads again to the same bytes; flags and pass counts come out in range.
#include "PartCacheBlocks.h"
#include "post/CachePreamble.h"
#include "post/MultiPassEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

const size_t envelopeHeadBytes = 4 + 4 * 4; // "ENVL", behaviours, tag, key count
const size_t envelopeKeyBytes = 10 * 4;

size_t storedSize(const Envelope& envelope)
{
    return envelopeHeadBytes + size_t(envelope.getKeyCount()) * envelopeKeyBytes;
}

std::vector<uint8_t> written(const CachePreamble& preamble)
{
    OutputStream out;
    check(preamble.write(out));
    return out.data();
}

// Read into an engine with every stored effect present (as the content tools do), so every value
// read is kept and written back.
bool readTuned(InputStream& in, CachePreamble& preamble)
{
    preamble.blitEngine = new BlitEngine();
    preamble.blitEngine->addStandIns();
    return preamble.read(in);
}

struct PartBlocks {
    std::vector<float> values;
    std::vector<Ref<Envelope>> envelopes;
};

template <size_t... I>
bool readInto(InputStream& in, PartBlocks& blocks, std::index_sequence<I...>)
{
    return readCacheBlocks(in, blocks.values.data(), blocks.values.size(),
                           {&blocks.envelopes[I]...});
}
template <size_t... I>
bool writeFrom(OutputStream& out, const PartBlocks& blocks, std::index_sequence<I...>)
{
    return writeCacheBlocks(out, blocks.values.data(), blocks.values.size(),
                            {blocks.envelopes[I].get()...});
}
template <size_t N>
bool readBlocksOf(InputStream& in, PartBlocks& blocks)
{
    return readInto(in, blocks, std::make_index_sequence<N>());
}
template <size_t N>
bool writeBlocksOf(OutputStream& out, const PartBlocks& blocks)
{
    return writeFrom(out, blocks, std::make_index_sequence<N>());
}
// By envelope count, which readCacheBlocks takes as a list.
using Reader = bool (*)(InputStream&, PartBlocks&);
using Writer = bool (*)(OutputStream&, const PartBlocks&);
const Reader readers[] = {readBlocksOf<0>, readBlocksOf<1>, readBlocksOf<2>,
                          readBlocksOf<3>, readBlocksOf<4>, readBlocksOf<5>};
const Writer writers[] = {writeBlocksOf<0>, writeBlocksOf<1>, writeBlocksOf<2>,
                          writeBlocksOf<3>, writeBlocksOf<4>, writeBlocksOf<5>};
static_assert(std::size(readers) == std::size(writers));

bool readPart(InputStream& in, const PartCacheBlocks& layout, PartBlocks& blocks)
{
    check(layout.envelopes < std::size(readers));
    return readers[layout.envelopes](in, blocks);
}

std::vector<uint8_t> writePart(const PartCacheBlocks& layout, const PartBlocks& blocks)
{
    OutputStream out;
    check(writers[layout.envelopes](out, blocks));
    return out.data();
}

void checkPart(const InputStream& afterPreamble, const PartCacheBlocks& layout)
{
    // Stand-ins for what a part holds before reading: a read that fails must leave them.
    const float before = -12345.5f;
    const Ref<Envelope> held = new Envelope();
    PartBlocks blocks{std::vector<float>(layout.floats, before),
                      std::vector<Ref<Envelope>>(layout.envelopes, held)};
    InputStream in = afterPreamble;
    if (!readPart(in, layout, blocks)) {
        for (float value : blocks.values)
            check(value == before);
        for (const Ref<Envelope>& envelope : blocks.envelopes)
            check(envelope == held);
        return;
    }
    size_t expected = layout.floats * 4;
    for (const Ref<Envelope>& envelope : blocks.envelopes) {
        check(envelope && envelope != held && envelope->getKeyCount() > 0);
        expected += storedSize(*envelope);
    }
    check(in.tell() - afterPreamble.tell() == expected);

    const std::vector<uint8_t> bytes = writePart(layout, blocks);
    check(bytes.size() == expected);
    InputStream again(bytes);
    PartBlocks reread{std::vector<float>(layout.floats),
                      std::vector<Ref<Envelope>>(layout.envelopes)};
    check(readPart(again, layout, reread) && again.atEnd());
    check(writePart(layout, reread) == bytes);
    if (!blocks.values.empty())
        check(std::memcmp(reread.values.data(), blocks.values.data(),
                          blocks.values.size() * sizeof(float)) == 0);
}

} // namespace

// A part whose blocks change must change the table too: each generated cache must read whole
// under its part's layout before any input is tried.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const PartCacheBlocks& layout : partCacheBlocks) {
        const std::string path = std::string(KORVEX_DATA_DIR "/") + layout.scene + ".dat";
        InputStream in;
        if (!in.open(path)) {
            std::fprintf(stderr, "fuzz_cache_file: no cache %s (build the content target)\n",
                         path.c_str());
            std::abort();
        }
        CachePreamble preamble;
        PartBlocks blocks{std::vector<float>(layout.floats),
                          std::vector<Ref<Envelope>>(layout.envelopes)};
        if (!readTuned(in, preamble) || !readPart(in, layout, blocks) || !in.atEnd()) {
            std::fprintf(stderr,
                         "fuzz_cache_file: %s does not read whole as %zu floats and %zu "
                         "envelopes after the preamble: mend tests/fuzz/PartCacheBlocks.h\n",
                         path.c_str(), layout.floats, layout.envelopes);
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);

    // Into no engine (a fresh one, absent effects read past) and into one with every effect:
    // the same bytes read, or fail, alike.
    InputStream plainIn(bytes);
    CachePreamble plain;
    const bool plainRead = plain.read(plainIn);

    InputStream in(bytes);
    CachePreamble preamble;
    const Ref<Envelope> select = new Envelope(), exposure = new Envelope();
    preamble.cameraSelect = select;
    preamble.exposure = exposure;
    const bool read = readTuned(in, preamble);
    check(read == plainRead);
    if (!read) {
        // The envelopes and detail parameters change only when every block reads.
        check(preamble.cameraSelect == select && preamble.exposure == exposure);
        check(preamble.detailParams[0] == 1.0f && preamble.detailParams[1] == 1.0f);
        return 0;
    }
    check(plainIn.tell() == in.tell());

    const BlitEngine& blit = *preamble.blitEngine;
    for (uint8_t flag : blit.flags)
        check(flag <= 1);
    for (int32_t passes : blit.passCounts)
        check(passes >= 0 && passes <= 64);
    check(blit.programIndex == BlitEngine::compositeIndex(blit.flags));
    check(preamble.cameraSelect && preamble.cameraSelect != select && preamble.exposure
          && preamble.exposure != exposure);
    check(preamble.cameraSelect->getKeyCount() > 0 && preamble.exposure->getKeyCount() > 0);

    // What was read writes back to as many bytes, and those read again write the same.
    const std::vector<uint8_t> first = written(preamble);
    check(first.size() == in.tell());
    InputStream back(first);
    CachePreamble again;
    check(readTuned(back, again) && back.atEnd());
    check(written(again) == first);

    for (const PartCacheBlocks& layout : partCacheBlocks)
        checkPart(in, layout);
    return 0;
}
