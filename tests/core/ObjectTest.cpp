// Counting handles: when objects live and die.
#include "core/Object.h"
#include "core/Registry.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction through a counter the test owns, so a test can see exactly when the
// last handle frees it. The name field is what a naming registry fills in.
struct Tracked : Object {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
    std::string name;
};

// A class with operations named like the count's own (a voxel scape's release drops its GL
// objects): handles must still count through Object.
struct OwnRelease : Tracked {
    using Tracked::Tracked;
    // These share names with the count's operations; the test expects handles to count through
    // Object and never through these.
    void acquire() { ++acquires; }
    void release() { ++releases; }
    int acquires = 0, releases = 0;
};

} // namespace

TEST(ObjectTest, HandlesCountThroughObjectWhateverTheClassNamesItsOwn)
{
    int deaths = 0;
    OwnRelease* object = new OwnRelease(&deaths);
    {
        Ref<OwnRelease> a = object;
        Ref<OwnRelease> b;
        b = a;
        EXPECT_EQ(object->getRefCount(), 2);
    }
    EXPECT_EQ(deaths, 1) << "freed by the last handle";
}

TEST(ObjectTest, HandlesCountAndTheLastOneFrees)
{
    int deaths = 0;
    Tracked* object = new Tracked(&deaths);
    // A new object holds no count until a handle takes it.
    EXPECT_EQ(object->getRefCount(), 0);
    {
        Ref<Tracked> a = object;
        EXPECT_EQ(object->getRefCount(), 1);
        Ref<Tracked> b = a;
        Ref<Tracked> c;
        c = b;
        EXPECT_EQ(object->getRefCount(), 3);
        // A move hands the count over unchanged and leaves the source handle empty.
        Ref<Tracked> moved = std::move(c);
        EXPECT_EQ(object->getRefCount(), 3);
        EXPECT_FALSE(c);
        b.reset();
        // The moved handle still holds the object, so nothing is freed until the scope ends.
        a = nullptr;
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectTest, AssignmentReleasesTheOldTargetAndSurvivesSelfAssignment)
{
    int deaths = 0;
    Ref<Tracked> handle = new Tracked(&deaths);
    Tracked* first = handle.get();
    // Re-assigning its own object to the only handle must keep the count at 1.
    handle = first; // the only handle re-taking its own object must not free it
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(first->getRefCount(), 1);
    const Ref<Tracked>& alias = handle;
    handle = alias;
    EXPECT_EQ(deaths, 0);

    // Moving the last handle to a new object frees the old one.
    handle = new Tracked(&deaths);
    EXPECT_EQ(deaths, 1) << "the old target goes when its last handle moves on";
    Ref<Tracked> none = nullptr;
    EXPECT_EQ(none.get(), nullptr);
}

TEST(ObjectTest, RegistryKeepsTheFirstAndNamesWhatItFiles)
{
    int deaths = 0;
    // With true, add writes the key into the object's name; the plain registry below leaves the
    // name empty.
    Registry<Tracked, true> named;
    Tracked* first = new Tracked(&deaths);
    EXPECT_TRUE(named.add("stone-diff", first));
    EXPECT_EQ(first->name, "stone-diff");
    Tracked* second = new Tracked(&deaths);
    // The refused object is held only by this handle, so it outlives both clear calls. The two
    // deaths come from first and third.
    Ref<Tracked> keep = second;
    EXPECT_FALSE(named.add("stone-diff", second));
    EXPECT_EQ(named.find("stone-diff"), first);
    EXPECT_EQ(second->name, "") << "a refused object is left untouched";
    EXPECT_EQ(named.find("missing"), nullptr);

    Registry<Tracked> plain;
    Tracked* third = new Tracked(&deaths);
    plain.add("qlx/voxelscape", third);
    EXPECT_EQ(third->name, "");
    plain.clear();
    named.clear();
    EXPECT_EQ(deaths, 2);
}
