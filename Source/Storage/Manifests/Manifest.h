// Tessik::Manifest: the manifest the resource manager holds: its entries in
// load order, hashed by logic name and by real name, the package list, the
// manifest's name and version, and an iteration position. The text and binary
// file formats are ManifestText and ManifestBinary. Names that arrive in a
// manifest come from outside: an entry whose logic name or package is not a
// safe name is skipped with a log line. Not thread-safe: the resource
// manager's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/FixedHash.h"
#include "Common/Link.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Manifests/ManifestEntry.h"

namespace Tessik
{

class Manifest
{
public:
    typedef Link<ManifestEntry>::Node Node;

    Manifest();
    ~Manifest();

    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;

    // Empties the entries, both tables and the package list, resets the
    // iteration and clears the name and version.
    void Clear();

    // Adds entry, whose real name is built here from package ("" for none),
    // under the load rules: unsafe names are skipped; when merging, an entry
    // whose real name is present is skipped and a new one takes its real name
    // as its logic name. A new package joins the package list. 1 when added.
    _bool Add(ManifestEntry entry, StringPtr package, _bool merge);
    // Updates size, code and checksums of the entry of the lower-cased logic
    // name, or adds one stored under "v" + version + "\" + name. 0 when the
    // new entry's names are unsafe.
    _bool Set(StringPtr name, _dword size, const MD5Code& checksum, const MD5Code& content, _dword code,
              _dword needed);
    // Removes the entry of the logic name (lower-cased); 1 when found.
    _bool Remove(StringPtr name);

    // The entry of an exact (already lower-cased) name, or null.
    ManifestEntry* FindByLogicName(StringPtr name) const;
    ManifestEntry* FindByRealName(StringPtr name) const;

    _dword Number() const { return mEntries.Number(); }
    Node* GetHead() const { return mEntries.GetHead(); }
    // The first entry (restarting the iteration) and the next; null after the
    // last.
    const ManifestEntry* First();
    const ManifestEntry* Next();

    // Appends a safe, non-empty package name not yet listed.
    void AddPackage(StringPtr package);
    // Sorts the package list by code units (after each load).
    void SortPackages();
    _dword GetPackageNumber() const { return mPackages.Number(); }
    // The package at index, or the empty text.
    const _char* GetPackageName(_dword index) const;
    // The package an entry is stored in: its real name's part before "\" +
    // logic name when the real name ends with it, else empty.
    static String PackageOf(const ManifestEntry& entry);

    const String& GetName() const { return mName; }
    void SetName(StringPtr name) { mName = name; }
    const String& GetVersion() const { return mVersion; }
    // Stores the version without its leading "v" characters.
    void SetVersion(StringPtr version);

    // Sorts the packages and logs the load's total and both tables' spread;
    // format is "txt" or "bin".
    void FinishLoad(const _char* format, _bool merge);

private:
    void Insert(const ManifestEntry& entry);

    Link<ManifestEntry> mEntries;
    FixedHash<String, Node*> mLogicNames;
    FixedHash<String, Node*> mRealNames;
    Array<String> mPackages;
    String mName;
    String mVersion;
    Node* mIteration;
};

}
