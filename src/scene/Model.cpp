// Model leaves: vertex array binding around a subtree and the two draw kinds.
#include "scene/Model.h"

#include "rend/StateSet.h"

void VAOModel::apply(StateSet* stateSet)
{
    // The array stays bound for the whole subtree.
    stateSet->device->setVertexArrayObject(vertexArray.get());
}

void VAOModel::restore(StateSet* stateSet)
{
    // Binds none rather than the previous array, so after a nested VAOModel exits, no array is
    // bound.
    stateSet->device->setVertexArrayObject(nullptr);
}

void SubModel::draw(Device* device, float)
{
    // A count of 0 (the default) or 1 draws a single ranged call, bounded by the lowest and
    // highest vertex.
    if (instanceCount > 1)
        device->drawElementsInstanced(range.primitive, range.indexCount, range.firstIndex,
                                      instanceCount);
    else
        device->drawRangeElements(range.primitive, static_cast<uint32_t>(range.lowestVertex),
                                  static_cast<uint32_t>(range.highestVertex), range.indexCount,
                                  range.firstIndex);
}

void ArrayModel::draw(Device* device, float)
{
    // firstIndex acts as the first vertex and indexCount as the vertex count.
    device->drawArrays(range.primitive, range.firstIndex, range.indexCount);
}
