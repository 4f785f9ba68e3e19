// Demo descriptions shared by the content loader's GL test and the fuzz targets' seed corpus:
// small broken files, each with the lines its load must log, and one complete file using
// everything the loader knows. Text only.
#pragma once

#include <string>
#include <vector>

// Both attributes are needed: the song cases below show that a missing file, a missing bpm or a
// bpm of 0 stops the load. The 'song.ogg' file must exist where the loader looks, since
// 'absent.ogg' fails with "Unable to load song". The macro is a string literal, so it joins its
// neighbours by adjacent-literal concatenation into one constant text with no runtime building.
#define SONG "<song file='song.ogg' bpm='120'/>"
// A description whose four sections hold the given children.
#define DEMO(framebuffers, shaders, textures, models)                                             \
    "<demo>" SONG "<framebuffers>" framebuffers "</framebuffers><shaders>" shaders               \
    "</shaders><textures>" textures "</textures><models>" models "</models></demo>"

// One broken description and what its load must write to the log. Each case spoils exactly one
// thing and keeps everything else minimal. That way the line it expects is the only failure the
// loader can meet first.
struct DescriptionFailure {
    // Label for the case. The list below gives every entry a different one, so a failing case can
    // be told apart in a test report or a corpus file name.
    const char* name;
    // The placeholders separate two checks on size. At '{max+1}', one over the limit, the loader's
    // own size check rejects the texture with "Invalid attributes". At '{max}' the size check
    // passes, so the failure moves to creation and the log reads "Unable to create".
    const char* xml; // "{max}", "{max+1}" and "{rbmax}" stand for the driver's limits
    // The wildcard is there for messages the loader copies from the XML parser. For example "XML:
    // *" accepts whatever TinyXML-2 says about the unclosed framebuffers element, since that
    // wording does not come from the loader.
    std::vector<std::string> lines; // a trailing "*" matches any rest of the line
    // Only the two "driver cannot hold" cases set this flag. Their failure depends on memory
    // rather than on the text. For example, if the limit were 16384, then 16384 × 16384 texels of
    // rgba_fp32 at 16 bytes each come to 4 GiB. That is over llvmpipe's 1 GiB but might succeed on
    // a driver without such a cap.
    bool llvmpipeOnly;              // needs llvmpipe's 1 GiB limit on one texture
};

// Returns a fresh vector on each call, so a caller may rewrite the placeholders in its copy
// without touching anyone else's. Being inline, the header can be included by both the GL test and
// the fuzz targets without duplicate definitions. The song-only cases carry no sections, so their
// single expected line depends on the song being judged before the sections are required.
inline std::vector<DescriptionFailure> descriptionFailures()
{
    // Grouped by what fails: document and sections, then song, then screen targets, renderbuffers,
    // fbos, programs, images and meshes. Several cases hinge on one small detail. 'colour0' is
    // refused where the complete description uses 'color0'. 'screen/128' comes out under one texel
    // on any screen narrower than 128 pixels. A bpm of 0 is reported like a missing one. Files
    // such as tiny.png, odd, sky and broken.rmsh must exist in the data directory so that each
    // case reaches its intended failure, for instance the 'picture' element after a loadable
    // image.
    return {
        {"unparsable", "<demo>" SONG "<framebuffers></demo>",
         {"Unable to load data/demo.xml", "XML: *"}, false},
        {"no demo", "<show/>", {"Unable to find demo element"}, false},
        {"no song", "<demo><framebuffers/><shaders/><textures/><models/></demo>",
         {"Unable to find song element"}, false},
        {"no framebuffers", "<demo>" SONG "<shaders/><textures/><models/></demo>",
         {"Unable to find framebuffers element"}, false},
        {"no shaders", "<demo>" SONG "<framebuffers/><textures/><models/></demo>",
         {"Unable to find shaders element"}, false},
        {"no textures", "<demo>" SONG "<framebuffers/><shaders/><models/></demo>",
         {"Unable to find textures element"}, false},
        {"no models", "<demo>" SONG "<framebuffers/><shaders/><textures/></demo>",
         {"Unable to find models element"}, false},

        {"song without file", "<demo><song bpm='120'/></demo>", {"Song without file attribute"},
         false},
        {"song without bpm", "<demo><song file='song.ogg'/></demo>",
         {"Song without bpm attribute"}, false},
        {"song at 0 bpm", "<demo><song file='song.ogg' bpm='0'/></demo>",
         {"Song without bpm attribute"}, false},
        {"song file absent", "<demo><song file='absent.ogg' bpm='120'/></demo>",
         {"Unable to load song"}, false},

        {"target texture without format",
         DEMO("<texture name='t' width='4' height='4'/>", "", "", ""),
         {"Missing attributes in texture t"}, false},
        {"target texture of unknown format",
         DEMO("<texture name='t' width='4' height='4' format='rgba_9999'/>", "", "", ""),
         {"Invalid attributes in texture t"}, false},
        {"target texture below one texel",
         DEMO("<texture name='t' width='screen/128' height='4' format='red_8'/>", "", "", ""),
         {"Invalid attributes in texture t"}, false},
        {"target texture beyond the driver's size",
         DEMO("<texture name='t' width='4' height='{max+1}' format='red_8'/>", "", "", ""),
         {"Invalid attributes in texture t"}, false},
        {"target cube map of negative size",
         DEMO("<cubemap name='c' width='-4' height='-4' format='red_8'/>", "", "", ""),
         {"Invalid attributes in texture c"}, false},
        {"target texture the driver cannot hold",
         DEMO("<texture name='t' width='{max}' height='{max}' format='rgba_fp32'/>", "", "", ""),
         {"Unable to create texture t"}, true},
        {"target texture filtering without filters",
         DEMO("<texture name='t' width='4' height='4' format='red_8'>"
              "<sampler><filtering/></sampler></texture>", "", "", ""),
         {"Unable to find filtering attributes for texture t"}, false},
        {"target texture wrap without axes",
         DEMO("<cubemap name='c' width='4' height='4' format='red_8'>"
              "<sampler><wrap q='edge'/></sampler></cubemap>", "", "", ""),
         {"Unable to find wrap attributes for texture c"}, false},

        {"renderbuffer without height",
         DEMO("<renderbuffer name='r' width='4' format='depth_24'/>", "", "", ""),
         {"Missing attributes in renderbuffer r"}, false},
        {"renderbuffer of size 0",
         DEMO("<renderbuffer name='r' width='0' height='4' format='depth_24'/>", "", "", ""),
         {"Invalid attributes in renderbuffer r"}, false},
        {"renderbuffer the driver cannot hold",
         DEMO("<renderbuffer name='r' width='{rbmax}' height='{rbmax}' format='rgba_fp32'/>", "",
              "", ""),
         {"Unable to create renderbuffer r"}, true},

        {"fbo without name", DEMO("<fbo/>", "", "", ""), {"FBO without name"}, false},
        {"fbo with an unknown attachment type",
         DEMO("<texture name='t' width='4' height='4' format='red_8'/>"
              "<fbo name='f'><attachment buffer='t' type='colour0'/></fbo>", "", "", ""),
         {"FBO f unknown attachment type colour0"}, false},
        {"fbo naming an absent buffer",
         DEMO("<fbo name='f'><attachment buffer='nothing' type='color0'/></fbo>", "", "", ""),
         {"Unable to find attachment nothing FBO f"}, false},
        {"fbo without attachments", DEMO("<fbo name='f'/>", "", "", ""),
         {"Unable to create FBO f"}, false},

        {"program without name", DEMO("", "<program/>", "", ""), {"Program without name"}, false},
        {"feedback varying without name",
         DEMO("", "<program name='capture'><feedback><varying/></feedback></program>", "", ""),
         {"Feedback varying without name: capture"}, false},
        {"program sampler without name",
         DEMO("", "<program name='plain'><sampler/></program>", "", ""),
         {"Program sampler without name: plain"}, false},
        {"program sampler named twice",
         DEMO("", "<program name='plain'><sampler name='diffuse'/><sampler name='diffuse'/>"
                  "</program>", "", ""),
         {"Program sampler diffuse redefined: plain"}, false},
        {"program with a vertex stage alone", DEMO("", "<program name='plain' vert='yes'/>", "", ""),
         {"Program without valid shader setup: plain"}, false},
        {"program whose files are absent", DEMO("", "<program name='absent'/>", "", ""),
         {"Unable to load program absent"}, false},

        {"image without file", DEMO("", "", "<image name='i'/>", ""),
         {"malformed image/cubemap element"}, false},
        {"image no loader takes",
         DEMO("", "", "<image name='i' file='tiny.gif'/>", ""),
         {"ERROR! Unable to find suitable loader for data/textures/tiny.gif", "",
          "Unable to load image/cubemap i", ""}, false},
        {"image absent", DEMO("", "", "<image name='i' file='absent.png'/>", ""),
         {"PNG: unable to open data/textures/absent.png", "Unable to load image/cubemap i", ""},
         false},
        {"cube map without faces", DEMO("", "", "<cubemap name='c' file='absent'/>", ""),
         {"Unable to load image/cubemap c", ""}, false},
        {"cube map whose faces differ in size", DEMO("", "", "<cubemap name='c' file='odd'/>", ""),
         {"Cube map face data/textures/odd_c03.png is not the size and format of the first",
          "Unable to load image/cubemap c", ""}, false},
        {"element of another kind after an image",
         DEMO("", "", "<image name='i' file='tiny.png'/><picture name='p' file='tiny.png'/>", ""),
         {"Unable to load image/cubemap p", ""}, false},
        {"image filtering with only anisotropy",
         DEMO("", "", "<image name='i' file='tiny.png'><sampler><filtering anisotropic='1'/>"
                      "</sampler></image>", ""),
         {"Unable to find filtering attributes"}, false},
        {"cube map wrap without axes",
         DEMO("", "", "<cubemap name='c' file='sky'><sampler><wrap/></sampler></cubemap>", ""),
         {"Unable to find wrap attributes"}, false},

        {"mesh without file", DEMO("", "", "", "<mesh name='m'/>"),
         {"Unable to find mesh attributes"}, false},
        {"mesh absent", DEMO("", "", "", "<mesh name='m' file='absent.rmsh'/>"),
         {"Unable to load mesh absent.rmsh"}, false},
        {"mesh of a wrong version", DEMO("", "", "", "<mesh name='m' file='broken.rmsh'/>"),
         {"Invalid mesh header version", "Unable to load mesh broken.rmsh"}, false},
    };
}

// Everything the loader knows, with the fbo before the buffers it attaches (the passes make that
// work) and one sampler description naming no uniform of its program.
inline const char* const completeDescription =
    "<demo>"
    "<song file='song.ogg' bpm='120' start='4' stop='8' looping='yes'/>"
    "<framebuffers>"
    "<fbo name='gbuffer'><attachment buffer='colour' type='color0'/>"
    "<attachment buffer='depth' type='depth'/></fbo>"
    "<renderbuffer name='depth' width='screen/2' height='screen' format='depth_24'/>"
    "<cubemap name='probe' width='16' height='16' format='rgba_fp16'/>"
    "<texture name='colour' width='screen/2' height='screen' format='rgba_8888'>"
    "<sampler><filtering mag='linear'/><wrap s='repeat'/></sampler></texture>"
    "</framebuffers>"
    "<shaders>"
    "<program name='plain'><sampler name='diffuse'><filtering mag='nearest' min='nearest'/>"
    "<wrap wrapS='edge'/><lod bias='0.5'/></sampler><sampler name='absent'/></program>"
    "<program name='count' comp='yes'/>"
    "<program name='capture'><feedback type='separate'><varying name='captured'/></feedback>"
    "</program>"
    "</shaders>"
    "<textures>"
    "<image name='tiny' file='tiny.png'/>"
    "<image name='grey' file='tiny.jpg'><sampler><filtering min='linear'/>"
    "<wrap s='edge' t='mirrored repeat'/></sampler></image>"
    "<cubemap name='sky' file='sky'/>"
    "</textures>"
    "<models><mesh name='triangle' file='tiny.rmsh'/></models>"
    "</demo>";
