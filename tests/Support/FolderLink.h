// Test support: a link that makes one folder appear inside another, the way a
// junction or symbolic link does on the user's disk.
#pragma once

namespace TestSupport
{

// A symbolic link to a folder for the lifetime of the object. Under Wine the
// link is made in the host file system, which Wine shows as a reparse point;
// on Windows it is a directory symbolic link. The destructor removes the link
// (never its target) when it still exists.
class FolderLink
{
public:
    // target and link are full Windows paths.
    FolderLink(const wchar_t* target, const wchar_t* link);
    ~FolderLink();

    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    // false when the platform refused (for example without the right to make
    // links).
    bool IsMade() const { return mMade; }

private:
    wchar_t mLink[1024];
    bool mMade;
};

}
