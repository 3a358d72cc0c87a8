/*
 * Gives the download tests real storage in a scratch folder, plus helpers that build the checksums
 * and HTTP answers they feed in. The fixture publishes a resource manager over that folder, and
 * the tests look at results through Stored and IsStored.
 */
#include "tests/Storage/Download/Support/DownloadTestSupport.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/GenerousWait.h"

#include <windows.h>

namespace DownloadTest
{

bool WaitUntil(const std::function<bool()>& condition)
{
    return TestSupport::WaitFor(condition);
}

Tessik::MD5Code NamedChecksum(const wchar_t* name, const std::string& body)
{
    Tessik::MD5Code code;
    Tessik::MD5::ComputeNamed(name, body.data(), (_dword) body.size(), code);
    return code;
}

std::string HexOf(const Tessik::MD5Code& code)
{
    const Tessik::String text = code.ToString();
    std::string hex;
    // Narrowing each character loses nothing, as hexadecimal digits are plain ASCII.
    for (const _char* c = text.Text(); *c != 0; c++)
        hex += (char) *c;
    return hex;
}

std::string FileAnswer(const std::string& type, const std::string& body, long length)
{
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n";
    // length is independent of body, so a test can announce more or fewer bytes than it sends.
    // Without the header, the closing connection marks the end.
    if (length >= 0)
        answer += "Content-Length: " + std::to_string(length) + "\r\n";
    return answer + "Connection: close\r\n\r\n" + body;
}

StorageFixture::StorageFixture() : mInScratch(mScratch.Path()), mResources(Tessik::CreateResourceManager())
{
    // The scratch folder as the root archive that fetched files are saved in.
    EXPECT_TRUE(mResources->OpenFileArchive(mScratch.Path(), L""));
}

StorageFixture::~StorageFixture()
{
    // Runs before the members are destroyed, so the manager is gone before the scratch folder is.
    mResources->DeleteSingleton(1);
}

std::string StorageFixture::Stored(const wchar_t* name)
{
    Tessik::ByteBuffer buffer;
    if (!mResources->LoadResource(name, buffer, 1))
        return "<missing>";
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

bool StorageFixture::IsStored(const wchar_t* name)
{
    return mResources->SearchResource(name, nullptr, nullptr) != 0;
}

}
