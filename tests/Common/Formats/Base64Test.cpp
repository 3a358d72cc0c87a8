/*
 * Checks two conversions that hand their result back in a ByteBuffer: Base64 text to and from
 * bytes, and the protected form of bytes to and from the plain one. Both are run in a round trip
 * and then with input they have to refuse. A refusal must also leave the output buffer empty, so a
 * caller who overlooks the result finds no partial or stale bytes.
 */
#include "Source/Common/Formats/Base64.h"
#include "Source/Common/Formats/DataProtection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Returns whatever the buffer holds even when decoding fails, so that the refusal test can see
// that nothing was left in it.
std::string Decoded(const _char* text, bool& ok)
{
    Tessik::ByteBuffer bytes;
    ok = Tessik::Base64::Decode(text, bytes) != 0;
    return std::string((const char*) bytes.GetData(), bytes.GetSize());
}

}

TEST(Base64, TheStandardVectorsGoBothWays)
{
    // One byte left over gives two characters and "==", two give three and "=". The last entry has
    // a zero inside, so its length is explicit, and its text covers the slash.
    struct Case { std::string mBytes; const wchar_t* mText; } cases[] = {
        { "f", L"Zg==" }, { "fo", L"Zm8=" }, { "foo", L"Zm9v" }, { "foob", L"Zm9vYg==" },
        { "fooba", L"Zm9vYmE=" }, { "foobar", L"Zm9vYmFy" }, { std::string("\xff\xfe\x00\x3e", 4), L"//4APg==" },
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.mText, (const _char*) Tessik::Base64::Encode(c.mBytes.data(), (_dword) c.mBytes.size()));
        bool ok = false;
        EXPECT_EQ(c.mBytes, Decoded(c.mText, ok));
        EXPECT_TRUE(ok) << c.mBytes;
    }
    EXPECT_STREQ(L"", (const _char*) Tessik::Base64::Encode("", 0));
}

TEST(Base64, TextsNotInTheStrictFormAreRefused)
{
    // The empty text is refused here, although encoding no bytes yields exactly that text.
    const wchar_t* texts[] = { L"", L"Zg=", L"Zg", L"Z===", L"Zg==Zg==", L"Zm9v!A==", L"Zm 9", L"=Zm9", L"Zm9\x00e9" };
    for (const wchar_t* text : texts)
    {
        // Starting from true shows that the false comes from Decode.
        bool ok = true;
        EXPECT_EQ("", Decoded(text, ok)) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(DataProtection, ProtectedBytesComeBackOnlyWhole)
{
    // The eight bytes contain zeros, so lengths are passed throughout; the literal's own
    // terminator is a ninth byte and stays out.
    const char secret[] = "p\0a\0s\0s\0";
    Tessik::ByteBuffer sealed;
    ASSERT_TRUE(Tessik::DataProtection::Protect(secret, 8, sealed));
    ASSERT_GT(sealed.GetSize(), 8u);
    EXPECT_EQ(std::string::npos, std::string((const char*) sealed.GetData(), sealed.GetSize()).find(std::string(secret, 8)))
        << "the protected form does not hold the bytes in the clear";
    Tessik::ByteBuffer opened;
    ASSERT_TRUE(Tessik::DataProtection::Unprotect(sealed.GetData(), sealed.GetSize(), opened));
    EXPECT_EQ(std::string(secret, 8), std::string((const char*) opened.GetData(), opened.GetSize()));

    // Changing a few bits of the last byte is enough for the whole block to be refused.
    sealed.GetData()[sealed.GetSize() - 1] ^= 0x5A;
    EXPECT_FALSE(Tessik::DataProtection::Unprotect(sealed.GetData(), sealed.GetSize(), opened)) << "a changed block";
    // The buffer still held the secret from the successful call, so the failure has to clear it.
    EXPECT_EQ(0u, opened.GetSize());
    EXPECT_FALSE(Tessik::DataProtection::Unprotect("plain text", 10, opened)) << "bytes never protected";
    EXPECT_FALSE(Tessik::DataProtection::Unprotect("", 0, opened));
}
