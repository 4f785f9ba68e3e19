// Binary streams: what is written reads back, plain or compressed, and short data is refused.
#include "core/Stream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// One written stream is saved twice, plain to stream.raw and compressed to stream.dat; each file
// must open to the same bytes and read back the tag, the signed and unsigned integers and the
// float in the order they were written.
TEST(StreamTest, RoundTripsPlainAndCompressedFiles)
{
    ScopedWorkDir work;
    OutputStream out;
    out.writeTag("ENVL");
    out.writeInt32(-7);
    out.writeUint32(0xDEADBEEFu);
    out.writeFloat(0.25f);
    for (bool compressed : {false, true}) {
        const std::string path = compressed ? "stream.dat" : "stream.raw";
        ASSERT_TRUE(out.save(path, compressed));
        InputStream in;
        ASSERT_TRUE(in.open(path));
        EXPECT_EQ(in.data(), out.data());
        int32_t i = 0;
        uint32_t u = 0;
        float f = 0;
        // A failed tag read must consume nothing, or the "ENVL" read on the next line would start
        // past the stream's first bytes.
        EXPECT_FALSE(in.readTag("BLIT"));
        EXPECT_TRUE(in.readTag("ENVL"));
        EXPECT_TRUE(in.readInt32(i) && in.readUint32(u) && in.readFloat(f));
        EXPECT_EQ(i, -7);
        EXPECT_EQ(u, 0xDEADBEEFu);
        EXPECT_EQ(f, 0.25f);
        EXPECT_TRUE(in.atEnd());
    }
    // Both files decode to equal data, so only the bytes on disk can show that compression took
    // place.
    EXPECT_NE(readFile("stream.dat"), readFile("stream.raw")) << "the .dat file is compressed";
}

TEST(StreamTest, ShortReadsConsumeNothing)
{
    // Three bytes are one short of an int32, so the read must fail and leave the output (42) and
    // all three bytes in place.
    InputStream in(std::vector<uint8_t>{1, 2, 3});
    int32_t value = 42;
    EXPECT_FALSE(in.readInt32(value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(in.remaining(), 3u);
    // A skip past the end fails without moving; the exact remainder then succeeds and reaches the
    // end.
    EXPECT_FALSE(in.skip(4));
    EXPECT_TRUE(in.skip(3));
    EXPECT_TRUE(in.atEnd());

    InputStream missing;
    EXPECT_FALSE(missing.open("/nonexistent/file.dat"));
}
