/*
 * Pins the byte order of the fixed-width encoders, checked byte by byte and by round trip, and the
 * way ByteReader fails once a read runs past its buffer.
 */
#include "platform/ByteCodec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ByteCodec, EncodesLittleEndianAndRoundTrips)
{
    unsigned char b[4];
    EncodeFixed16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(DecodeFixed16(b), 0x1234);
    EncodeFixed32(b, 0xFFFFFFFEu);
    // 0xFFFFFFFE is -2 in two's complement.
    EXPECT_EQ(DecodeFixedI32(b), -2);
    EncodeFloat(b, -1.5f);
    EXPECT_EQ(DecodeFloat(b), -1.5f);
    std::string out;
    PutFixed16(out, 0xBEEF);
    PutFixed32(out, 7);
    PutFloat(out, 0.25f);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(DecodeFixed16(reinterpret_cast<const unsigned char*>(out.data())), 0xBEEF);
    // The float follows 2 + 4 bytes, hence offset 6 and a total of 10.
    EXPECT_EQ(DecodeFloat(reinterpret_cast<const unsigned char*>(out.data()) + 6), 0.25f);
}

TEST(ByteCodec, ReaderStopsAtTheEndAndStaysFailed)
{
    const unsigned char bytes[] = {1, 0, 2, 0, 0, 0, 9};
    ByteReader r(bytes, sizeof bytes);
    uint16_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(r.GetU16(a));
    ASSERT_TRUE(r.GetU32(b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(r.Remaining(), 1u);
    uint16_t c = 77;
    EXPECT_FALSE(r.GetU16(c)); // one byte left: refused, value untouched
    EXPECT_EQ(c, 77);
    uint8_t d = 0;
    // One byte is still there, enough for GetU8, so this refusal can come only from the earlier
    // failure.
    EXPECT_FALSE(r.GetU8(d)); // a failed reader stays failed
    EXPECT_FALSE(r.Ok());
    // A check that added this count to the position would wrap round and pass.
    EXPECT_FALSE(ByteReader(bytes, 2).Skip(size_t(-1)));
}
