// Sampler objects and sampler sets on a real context, with programs whose sampler tables are
// filled by hand (the units a linked program would report), so no shader is compiled.
#include "rend/Registries.h"
#include "rend/Program.h"
#include "rend/Sampler.h"
#include "rend/SamplerSet.h"
#include "rend/Texture2D.h"
#include "rend/TextureCube.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a Program with no GL object and no compiled shader, filling samplers[name] with the given
// unit and the GL_SAMPLER_2D type, as a link would report. Because the table is indexed by name, a
// repeated name keeps only its last unit. Callers wrap the result in a Ref straight away, and that
// Ref's release is what the first test watches.
Program* programWithSamplers(const std::string& name,
                             std::initializer_list<std::pair<const char*, int32_t>> samplers)
{
    auto* program = new Program;
    program->name = name;
    for (const auto& sampler : samplers)
        program->samplers[sampler.first] = SamplerInfo{sampler.second, GL_SAMPLER_2D};
    return program;
}

GLint samplerInteger(GLuint sampler, GLenum parameter)
{
    // Starts at -1 so that a rejected query, such as a deleted sampler name, leaves a value that
    // no expected enum holds, and the expectation fails rather than matching by chance.
    GLint value = -1;
    glGetSamplerParameteriv(sampler, parameter, &value);
    return value;
}

GLfloat samplerFloat(GLuint sampler, GLenum parameter)
{
    // The same -1 guard as samplerInteger, for float parameters; no expected float in these tests
    // is -1.
    GLfloat value = -1.0f;
    glGetSamplerParameterfv(sampler, parameter, &value);
    return value;
}

// Gives S, T and R three different wraps, and filters and LODs distinct from one another, so a
// value sent under the wrong parameter shows as a mismatch. Only border channels 0 and 3 are set;
// the test expects channel 1 to read back 0.
SamplerState shadowState()
{
    SamplerState state;
    state.magFilter = FilterNearest;
    state.minFilter = FilterLinearMipmapLinear;
    state.wrapS = WrapClampToBorder;
    state.wrapT = WrapClampToEdge;
    state.wrapR = WrapMirroredRepeat;
    state.compareMode = CompareModeRefToTexture;
    state.compareFunction = CompareGreater;
    state.minLod = -2.0f;
    state.maxLod = 8.0f;
    state.lodBias = 0.5f;
    state.borderColor[0] = 1.0f;
    state.borderColor[3] = 0.25f;
    return state;
}

} // namespace

TEST(SamplerGL, CreateGivesTheProgramASamplerObjectWithEveryParameter)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // The units differ (0 and 3), so the test can see that only the named sampler's unit receives
    // an object.
    Ref<Program> program(programWithSamplers("lit", {{"diffuse", 0}, {"shadowMap", 3}}));
    // create looks "shadowMap" up in the program's sampler table, makes a GL sampler object
    // carrying the state, and records it against unit 3.
    ASSERT_TRUE(Sampler::create(program.get(), "shadowMap", shadowState()));
    ASSERT_TRUE(program->hasSamplerForUnit(3));
    EXPECT_FALSE(program->hasSamplerForUnit(0));
    // Exactly one object: the other sampler in the table gets none.
    ASSERT_EQ(program->samplerObjects.size(), 1u);
    const GLuint sampler = program->samplerObjects[0]->name;
    ASSERT_TRUE(glIsSampler(sampler));

    const struct { GLenum parameter; GLint value; } integers[] = {
        {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
        {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER},
        {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
        {GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT},
        {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE},
        {GL_TEXTURE_COMPARE_FUNC, GL_GREATER},
    };
    // On failure the enum value is streamed, so the report names the parameter that differed.
    for (const auto& p : integers)
        EXPECT_EQ(samplerInteger(sampler, p.parameter), p.value) << "parameter " << p.parameter;
    EXPECT_FLOAT_EQ(samplerFloat(sampler, GL_TEXTURE_MIN_LOD), -2.0f);
    EXPECT_FLOAT_EQ(samplerFloat(sampler, GL_TEXTURE_MAX_LOD), 8.0f);
    EXPECT_FLOAT_EQ(samplerFloat(sampler, GL_TEXTURE_LOD_BIAS), 0.5f);
    GLfloat border[4] = {};
    // The border colour comes back as four floats in one query, so it needs an array rather than
    // samplerFloat.
    glGetSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 1.0f);
    EXPECT_FLOAT_EQ(border[1], 0.0f);
    EXPECT_FLOAT_EQ(border[3], 0.25f);
    EXPECT_EQ(program->samplerObjects[0]->state.compareFunction, 6);
    EXPECT_EQ(gl.logText(), "");

    // Dropping the only Ref releases the program. glIsSampler answers false for a deleted name, so
    // the sampler object must be deleted along with the program.
    program = nullptr;
    EXPECT_FALSE(glIsSampler(sampler)) << "the program's release deletes its sampler";
}

TEST(SamplerGL, CreateForANameTheProgramLacksAnswersFalseAndChangesNothing)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Program> program(programWithSamplers("lit", {{"diffuse", 0}}));
    // Names are matched exactly against the table, so "normalMap" and "Diffuse" both miss, and a
    // null program answers false as well.
    EXPECT_FALSE(Sampler::create(program.get(), "normalMap", shadowState()));
    EXPECT_FALSE(Sampler::create(program.get(), "Diffuse", shadowState())) << "case counts";
    EXPECT_FALSE(Sampler::create(nullptr, "diffuse", shadowState()));
    EXPECT_TRUE(program->samplerObjects.empty());
    EXPECT_FALSE(program->hasSamplerForUnit(0));
    EXPECT_EQ(gl.logText(), "") << "the caller decides what to log";
}

TEST(SamplerGL, ASecondCreateForTheSameUnitChangesNothing)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // Two sampler names share unit 3, so the second create reaches an occupied unit by a different
    // name.
    Ref<Program> program(programWithSamplers("lit", {{"shadowMap", 3}, {"alsoUnit3", 3}}));
    ASSERT_TRUE(Sampler::create(program.get(), "shadowMap", shadowState()));
    const GLuint first = program->samplerObjects[0]->name;
    // Both a repeat of the same name and another name on the same unit answer true, but they add
    // no object and do not overwrite the first one's state: the default SamplerState would
    // otherwise change the compare mode checked below.
    for (const char* name : {"shadowMap", "alsoUnit3"}) {
        EXPECT_TRUE(Sampler::create(program.get(), name, SamplerState())) << name;
        ASSERT_EQ(program->samplerObjects.size(), 1u) << name;
        EXPECT_EQ(program->samplerObjects[0]->name, first) << name;
        EXPECT_EQ(samplerInteger(first, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE)
            << name;
    }
}

TEST(SamplerSetGL, AddsTexturesUnderTheProgramsUnitsAndLogsMissingSamplers)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    // The program's name appears in the missing-sampler log line checked below.
    Ref<Program> program(programWithSamplers("qlx/lit", {{"diffuse", 2}, {"environment", 5}}));
    Ref<Texture2D> diffuse(new Texture2D);
    Ref<TextureCube> environment(new TextureCube);
    // Registers the cube as "sky" for the string overload of addTexture. clearRegistries at the
    // end empties this shared registry so that later tests start clean.
    textureRegistry().add("sky", environment.get());
    Ref<SamplerSet> set(new SamplerSet);

    EXPECT_TRUE(set->addTexture(program.get(), "diffuse", diffuse.get()));
    EXPECT_TRUE(set->addTexture(program.get(), "environment", std::string("sky")));
    EXPECT_EQ(gl.logText(), "");

    // Only this case logs: one tab-indented line naming the program and the sampler.
    EXPECT_FALSE(set->addTexture(program.get(), "normalMap", diffuse.get()));
    EXPECT_EQ(gl.logLines(),
              std::vector<std::string>{"\tqlx/lit: missing texture sampler normalMap"});
    // Nothing to add: no program, no texture, a texture name the registry lacks.
    EXPECT_FALSE(set->addTexture(nullptr, "diffuse", diffuse.get()));
    EXPECT_FALSE(set->addTexture(program.get(), "diffuse", static_cast<Texture*>(nullptr)));
    EXPECT_FALSE(set->addTexture(program.get(), "diffuse", std::string("nowhere")));
    EXPECT_EQ(gl.logLines().size(), 1u);

    // Entries keep the order they were added, and each carries the unit from the program's table
    // (2 and 5), not its position in the set.
    ASSERT_EQ(set->entries.size(), 2u);
    EXPECT_EQ(set->entries[0].texture.get(), diffuse.get());
    EXPECT_EQ(set->entries[0].unit, 2);
    EXPECT_EQ(set->entries[1].texture.get(), environment.get());
    EXPECT_EQ(set->entries[1].unit, 5);
    clearRegistries();
}

TEST(SamplerSetGL, BindingASetBindsEachTextureOnItsUnitAndUnbindingClearsThem)
{
    GLTestContext gl;
    REQUIRE_GL_CONTEXT(gl);
    Ref<Program> program(programWithSamplers("lit", {{"diffuse", 2}, {"environment", 5}}));
    Ref<Texture2D> diffuse(new Texture2D);
    diffuse->create(2, 2, FormatRGBA8);
    Ref<TextureCube> environment(new TextureCube);
    environment->create(2, 2, FormatRGBA8);
    Ref<SamplerSet> set(new SamplerSet);
    set->addTexture(program.get(), "diffuse", diffuse.get());
    set->addTexture(program.get(), "environment", environment.get());

    // Makes the unit active and reads that target's binding there. It leaves the active unit
    // changed, so each call sets it anew.
    auto boundOn = [](int32_t unit, GLenum binding) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        GLint name = -1;
        glGetIntegerv(binding, &name);
        return static_cast<GLuint>(name);
    };
    // bindSampler binds each entry's texture on its own unit. Unit 0, which no entry names, still
    // reads 0.
    set->bindSampler();
    EXPECT_EQ(boundOn(2, GL_TEXTURE_BINDING_2D), diffuse->glName);
    EXPECT_EQ(boundOn(5, GL_TEXTURE_BINDING_CUBE_MAP), environment->glName);
    EXPECT_EQ(boundOn(0, GL_TEXTURE_BINDING_2D), 0u);
    // unbindSampler clears the binding on both entry units.
    set->unbindSampler();
    EXPECT_EQ(boundOn(2, GL_TEXTURE_BINDING_2D), 0u);
    EXPECT_EQ(boundOn(5, GL_TEXTURE_BINDING_CUBE_MAP), 0u);
    EXPECT_EQ(gl.logText(), "");
}
