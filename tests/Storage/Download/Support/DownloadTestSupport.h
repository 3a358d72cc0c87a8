// Test support of the download tests: a published resource manager with a
// scratch folder as its root archive, file answers of the loopback HTTP
// server, checksums as the manifest gives them, and a bounded wait.
#pragma once

#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DownloadTest
{

// Polls condition until it holds or a generous real-time bound passes; no
// test relies on how long anything takes.
bool WaitUntil(const std::function<bool()>& condition);

// The named checksum of body stored as name (lower-cased, "\" separators).
Tessik::MD5Code NamedChecksum(const wchar_t* name, const std::string& body);

// The text form of code, as a manifest line carries it.
std::string HexOf(const Tessik::MD5Code& code);

// A raw HTTP answer: status 200 of the given type, with a Content-Length of
// length (none when negative) and body.
std::string FileAnswer(const std::string& type, const std::string& body, long length);

class StorageFixture : public ::testing::Test
{
protected:
    StorageFixture();
    ~StorageFixture() override;

    // The stored bytes of name, "<missing>" when storage does not hold it.
    std::string Stored(const wchar_t* name);
    bool IsStored(const wchar_t* name);

    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
    Tessik::IResourceManager* mResources;
};

}
