/*
 * Gives resource manager tests a manager of their own, helpers that work below the scratch folder,
 * and generators for test content. Tests put files down, mount folders or load manifests, and then
 * query names and bytes through the manager. The void helpers use ASSERT_TRUE, which on failure
 * leaves only the helper itself; the test body goes on unless it checks.
 */
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/TextReader.h"

#include "tests/Storage/Support/PackBytes.h"

#include <windows.h>

namespace StorageTest
{

// mScratch belongs to a base class, so it exists before mInScratch takes its path, and outlives it
// on destruction.
ResourceManagerFixture::ResourceManagerFixture()
    : mManager(new Tessik::ResourceManager()), mInScratch(mScratch.Path())
{
}

void ResourceManagerFixture::Put(const std::wstring& name, const std::string& text) const
{
    ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), PathOf(name).c_str()));
}

std::string ResourceManagerFixture::Get(const std::wstring& name) const
{
    // ReadBytes gives no bytes for a missing file and for an empty one, so existence is asked
    // first.
    if (!Exists(name))
        return "<missing>";
    const Bytes bytes = ReadBytes(PathOf(name));
    return std::string(bytes.begin(), bytes.end());
}

bool ResourceManagerFixture::Exists(const std::wstring& name) const
{
    return ::GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ResourceManagerFixture::Mount(const wchar_t* folder, const wchar_t* logicName)
{
    ::CreateDirectoryW(PathOf(folder).c_str(), nullptr);
    ASSERT_TRUE(mManager->OpenFileArchive(PathOf(folder).c_str(), logicName));
}

void ResourceManagerFixture::LoadText(const std::string& text, bool merge)
{
    Tessik::TextReader reader;
    reader.Refer(text.data(), (_dword) text.size());
    ASSERT_TRUE(mManager->LoadTextManifest(reader, merge ? 1 : 0));
}

std::wstring ResourceManagerFixture::Resolve(const wchar_t* name)
{
    return mManager->ResolveName(name);
}

std::string ResourceManagerFixture::Load(const wchar_t* name)
{
    Tessik::ByteBuffer buffer;
    if (!mManager->LoadResource(name, buffer, 1))
        return "<missing>";
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

std::wstring FullPathOf(const wchar_t* path)
{
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(path, MAX_PATH, full, nullptr);
    // A length of MAX_PATH or more is the size needed, not a result; path is then returned as
    // given.
    return length > 0 && length < MAX_PATH ? std::wstring(full) : std::wstring(path);
}

std::string RepeatedText(size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "the quick brown fox jumps over the lazy dog ";
    // A size of 50 builds two runs of 44 characters and cuts them to 50.
    text.resize(size);
    return text;
}

std::string NoiseText(size_t size, unsigned int seed)
{
    std::string text(size, ' ');
    for (size_t i = 0; i < size; i++)
    {
        // A linear congruential step; overflow wraps, so a seed gives the same bytes on each run.
        // Bits 16 to 23 are taken because the low bits repeat with short periods.
        seed = seed * 1103515245u + 12345u;
        text[i] = (char) (seed >> 16);
    }
    return text;
}

}
