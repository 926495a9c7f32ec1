/*
 * Checks the stream's byte format from both sides: written values are compared with literal bytes
 * and read back, and hand-made bytes are fed in to see what is read and when reading throws.
 * Compressed data comes once from the stream's own compressor and once from the packer's writer,
 * so an error shared by the stream's two directions would still show. The tests share no stream,
 * so they can run in any order.
 */
#include "support/Support_Stream.h"

#include <gtest/gtest.h>

#include "writer/Byte_Writer.h"

namespace quillon {
namespace {

CStream FromBytes(std::vector<uint8_t> bytes) { return CStream(std::move(bytes)); }

TEST(CStream, BooleansAreTrueOnlyAbovezero) {
    // Four bytes are read as a signed number: FF FF FF FF is -1 and 00 00 00 80 is the lowest
    // int32, so both are false, while 2 is true.
    struct Case { std::vector<uint8_t> bytes; bool expected; };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, false}, {{0x02, 0, 0, 0}, true},
        {{0x01, 0, 0, 0}, true},          {{0, 0, 0, 0}, false},
        {{0, 0, 0, 0x80}, false},
    };
    for (const Case& c : cases) {
        CStream s = FromBytes(c.bytes);
        EXPECT_EQ(s.ReadBoolean(), c.expected);
        EXPECT_EQ(s.Position(), 4u);
    }
}

TEST(CStream, PrimitivesRoundTripLittleEndian) {
    CStream s;
    s.WriteInteger(-2);
    s.WriteDouble(0.1);
    s.WriteBoolean(true);
    // The explicit length keeps the zero byte; built from the literal alone, the string would stop
    // after "a".
    s.WriteString(std::string("a\0\xff", 3));
    s.WriteString("");
    const std::vector<uint8_t> head(s.Bytes().begin(), s.Bytes().begin() + 4);
    EXPECT_EQ(head, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    // Integer 4, double 8, boolean 4, string 4 for its length plus 3 bytes, empty string 4: 27 in
    // all.
    EXPECT_EQ(s.Size(), 4u + 8 + 4 + 7 + 4);
    // The empty string is four zero bytes.
    EXPECT_EQ(std::vector<uint8_t>(s.Bytes().end() - 4, s.Bytes().end()), std::vector<uint8_t>(4, 0));

    s.Seek(0);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadDouble(), 0.1);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_EQ(s.ReadString(), std::string("a\0\xff", 3));
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_THROW(s.ReadInteger(), StreamError);
}

TEST(CStream, NegativeStringLengthConsumesOnlyTheLength) {
    // The length reads as -5, and the 'x' after it must stay unread.
    CStream s = FromBytes({0xFB, 0xFF, 0xFF, 0xFF, 'x'});
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_EQ(s.Position(), 4u);
}

TEST(CStream, ReadingPastTheEndThrows) {
    // The length promises 5 bytes and 2 follow; the block below promises 9 and holds 1.
    CStream truncatedString = FromBytes({5, 0, 0, 0, 'a', 'b'});
    EXPECT_THROW(truncatedString.ReadString(), StreamError);
    CStream truncatedBlock = FromBytes({9, 0, 0, 0, 1});
    EXPECT_THROW(truncatedBlock.ReadBlock(), StreamError);
    CStream shortDouble = FromBytes({1, 2, 3});
    EXPECT_THROW(shortDouble.ReadDouble(), StreamError);
}

TEST(CStream, CompressedBlocksAtEveryLevelDecompress) {
    std::vector<uint8_t> payload(100000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 % 251);
    for (CompressionLevel level : {CompressionLevel::None, CompressionLevel::Fastest,
                                   CompressionLevel::Default, CompressionLevel::Max}) {
        CStream source(payload);
        CStream packed;
        Compress(source, packed, level);
        CStream framed;
        // ReadCompressed expects the packed size in front of the data, so the test writes that
        // frame itself.
        framed.WriteInteger(int32_t(packed.Size()));
        framed.WriteBytes(packed.Bytes().data(), packed.Size());
        framed.Seek(0);
        std::unique_ptr<CStream> plain = framed.ReadCompressed();
        EXPECT_EQ(plain->Bytes(), payload);
        EXPECT_EQ(plain->Position(), 0u);
    }
}

TEST(CStream, TheIndependentWriterIsReadBack) {
    pack::ByteWriter w;
    w.compressed(pack::Bytes{1, 2, 3, 4});
    CStream s(w.take());
    EXPECT_EQ(s.ReadCompressed()->Bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(CStream, CorruptOrTruncatedZlibThrows) {
    std::vector<uint8_t> good = pack::Deflate(pack::Bytes(1000, 'q'));
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    corrupt[good.size() / 2 + 1] ^= 0xAA;
    for (const auto& bytes : {truncated, corrupt, std::vector<uint8_t>{1, 2, 3, 4, 5}}) {
        pack::ByteWriter w;
        w.block(bytes);
        CStream s(w.take());
        EXPECT_THROW(s.ReadCompressed(), StreamError);
    }
}

// Every way a file cannot be read is the stream's own error, which callers catch.
TEST(CStream, FromFileOfAMissingFileOrAFolderThrowsStreamError) {
    EXPECT_THROW(CStream::FromFile(::testing::TempDir() + "no_such_stream_file"), StreamError);
    EXPECT_THROW(CStream::FromFile(::testing::TempDir()), StreamError);
}

TEST(CStream, HexForms) {
    CStream s = FromBytes({0x0A, 0xFF});
    EXPECT_EQ(StreamToHex(s), "0AFF");
    CStream back;
    // The 7 written first shows that HexToStream replaces old content instead of adding to it.
    back.WriteInteger(7);
    HexToStream("0AFF", back);
    EXPECT_EQ(back.Bytes(), (std::vector<uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(back.Position(), 0u);
    HexToStream("0aF", back);  // odd last character ignored, lower case accepted
    EXPECT_EQ(back.Bytes(), (std::vector<uint8_t>{0x0A}));
}

}  // namespace
}  // namespace quillon
