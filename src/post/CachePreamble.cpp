// CachePreamble: the common head of a part's cache, block by block in file order.
#include "post/CachePreamble.h"

#include <algorithm>
#include <vector>

bool CachePreamble::read(InputStream& stream)
{
    // An engine created here has no effects set up.
    if (!blitEngine)
        blitEngine = new BlitEngine();
    // New envelopes are made on every call, so a failed read leaves the held ones, and anyone
    // sharing them, untouched.
    Ref<Envelope> select = new Envelope(), exposureEnvelope = new Envelope();
    float detail[2];
    if (!blitEngine->read(stream) || !select->read(stream) || !stream.readFloat(detail[0])
        || !stream.readFloat(detail[1]) || !exposureEnvelope->read(stream))
        return false;
    cameraSelect = select;
    exposure = exposureEnvelope;
    detailParams[0] = detail[0];
    detailParams[1] = detail[1];
    return true;
}

bool CachePreamble::write(OutputStream& stream) const
{
    // Write order mirrors read: "BLIT" with its effects, camera select, the two detail values,
    // then exposure.
    if (!blitEngine || !cameraSelect || !exposure || !blitEngine->write(stream)
        || !cameraSelect->write(stream))
        return false;
    stream.writeFloat(detailParams[0]);
    stream.writeFloat(detailParams[1]);
    return exposure->write(stream);
}

bool readCacheBlocks(InputStream& stream, float* values, size_t count,
                     std::initializer_list<Ref<Envelope>*> envelopes)
{
    // The vector is sized from count, so a count of 0 reads no floats.
    std::vector<float> read(count);
    std::vector<Ref<Envelope>> readEnvelopes;
    for (float& value : read)
        if (!stream.readFloat(value))
            return false;
    // One new Envelope is read per pointer, in list order, which is file order.
    for (size_t k = 0; k < envelopes.size(); ++k) {
        readEnvelopes.push_back(new Envelope());
        if (!readEnvelopes.back()->read(stream))
            return false;
    }
    std::copy(read.begin(), read.end(), values);
    size_t k = 0;
    // k pairs each pointer with the envelope read at the same position.
    for (Ref<Envelope>* envelope : envelopes)
        *envelope = readEnvelopes[k++];
    return true;
}

bool writeCacheBlocks(OutputStream& stream, const float* values, size_t count,
                      std::initializer_list<const Envelope*> envelopes)
{
    for (const Envelope* envelope : envelopes)
        if (!envelope)
            return false;
    // Floats come first, then envelopes: the order readCacheBlocks expects.
    for (size_t k = 0; k < count; ++k)
        stream.writeFloat(values[k]);
    for (const Envelope* envelope : envelopes)
        if (!envelope->write(stream))
            return false;
    return true;
}
