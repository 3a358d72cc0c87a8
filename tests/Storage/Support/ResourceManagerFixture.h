// Test support of the resource manager tests: a manager of its own (not
// published), a scratch folder entered as the current folder, and helpers
// for files, manifests and resolved names.
#pragma once

#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Storage/Manager/ResourceManager.h"

#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace StorageTest
{

class ResourceManagerFixture : public StorageFixtureBase, public ::testing::Test
{
protected:
    ResourceManagerFixture();

    // Writes text into the scratch file name (folders made).
    void Put(const std::wstring& name, const std::string& text) const;
    // The scratch file's bytes as text; "<missing>" when it cannot be read.
    std::string Get(const std::wstring& name) const;
    bool Exists(const std::wstring& name) const;
    // Mounts the scratch folder folder (made when missing) as a folder archive.
    void Mount(const wchar_t* folder, const wchar_t* logicName);
    // Loads text as a text manifest.
    void LoadText(const std::string& text, bool merge = false);
    std::wstring Resolve(const wchar_t* name);
    // The resource's bytes through the manager (unpacked); "<missing>" when
    // it does not load.
    std::string Load(const wchar_t* name);

    std::unique_ptr<Tessik::ResourceManager> mManager;
    Tessik::ScopedCurrentDir mInScratch;
};

// The full path of a path of the build, taken at static initialisation while
// the build folder is current (the tests enter scratch folders on another
// drive).
std::wstring FullPathOf(const wchar_t* path);

// The bytes of text as a compressible run and one that does not compress.
std::string RepeatedText(size_t size);
std::string NoiseText(size_t size, unsigned int seed);

}
