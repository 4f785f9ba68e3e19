// CachePreamble: the common head of a part's cache, block by block in file order.
#include "post/CachePreamble.h"

bool CachePreamble::read(InputStream& stream)
{
    if (!blitEngine)
        blitEngine = new BlitEngine();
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
    if (!blitEngine || !cameraSelect || !exposure || !blitEngine->write(stream)
        || !cameraSelect->write(stream))
        return false;
    stream.writeFloat(detailParams[0]);
    stream.writeFloat(detailParams[1]);
    return exposure->write(stream);
}
