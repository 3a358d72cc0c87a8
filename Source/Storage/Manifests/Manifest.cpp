/*
 * Holds the manifest's entries in a linked list that owns them, with two hash tables pointing at
 * the same nodes by logic name and by real name. Loaders call SetVersion and AddPackage, then Add
 * for each entry, and FinishLoad at the end; Set and Remove change single entries later. Insert
 * and Remove keep list and tables in step, so neither name of a stored entry may be changed in
 * place.
 */
#include "Source/Storage/Manifests/Manifest.h"
#include "Common/QuickSort.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

Manifest::Manifest() : mIteration(_null)
{
}

Manifest::~Manifest()
{
    Clear();
}

void Manifest::Clear()
{
    mEntries.DeleteNodes<Node>();
    mLogicNames.Clear();
    mRealNames.Clear();
    mPackages.Clear();
    mName = L"";
    mVersion = L"";
    // The iteration position would otherwise point at a deleted node.
    mIteration = _null;
}

_bool Manifest::Add(ManifestEntry entry, StringPtr package, _bool merge)
{
    const _bool packageSafe = package.Length() == 0 || ResourceName::IsSafeComponent(package);
    if (!packageSafe || !PathValidator::IsSafeName(entry.mLogicName))
        return _false;
    entry.mRealName = entry.mLogicName;
    // Package "pack" and logic name "a.txt" give the real name "pack\a.txt"; without a package
    // both names are equal.
    if (package.Length() > 0)
        entry.mRealName.Format(L"%s\\%s", (const _char*) package, (const _char*) entry.mLogicName);
    if (!PathValidator::IsSafeName(entry.mRealName))
        return _false;
    // An entry already present is normal in a merge, so it is skipped without the log line that a
    // duplicate gets below.
    if (merge && FindByRealName(entry.mRealName) != _null)
        return _false;
    // From here on a merged entry is found by its full path only, so it cannot clash with a loaded
    // entry's short logic name.
    if (merge)
        entry.mLogicName = entry.mRealName;
    if (FindByLogicName(entry.mLogicName) != _null || FindByRealName(entry.mRealName) != _null)
    {
        Trace::PrintError(L"[RM] Duplicate manifest entry skipped : %s\r\n", TraceText(entry.mLogicName).Get());
        return _false;
    }
    Insert(entry);
    AddPackage(package);
    return _true;
}

void Manifest::Insert(const ManifestEntry& entry)
{
    Node* node = new Node(entry);
    mEntries.InsertTail(node);
    mLogicNames.Insert(node->mElement.mLogicName, node);
    mRealNames.Insert(node->mElement.mRealName, node);
}

_bool Manifest::Set(StringPtr name, _dword size, const MD5Code& checksum, const MD5Code& content, _dword code,
                    _dword needed)
{
    String logic(name);
    logic.Lowercase();
    ManifestEntry* entry = FindByLogicName(logic);
    if (entry == _null)
    {
        ManifestEntry added;
        added.mLogicName = logic;
        // The version is read when the entry is created; a later SetVersion does not move entries
        // already stored.
        added.mRealName.Format(L"v%s\\%s", (const _char*) mVersion, (const _char*) logic);
        added.mNeeded = needed;
        if (!PathValidator::IsSafeName(logic) || !PathValidator::IsSafeName(added.mRealName) ||
            FindByRealName(added.mRealName) != _null)
            return _false;
        Insert(added);
        // Insert stored a copy, so the fields below must be written to the stored entry, not to
        // the local one. An existing entry keeps its needed value.
        entry = FindByLogicName(logic);
    }
    entry->mSize = size;
    entry->mFlagCode = code;
    entry->mChecksum = checksum;
    entry->mContentChecksum = content;
    return _true;
}

_bool Manifest::Remove(StringPtr name)
{
    String logic(name);
    logic.Lowercase();
    Node** found = mLogicNames.Find(logic);
    if (found == _null)
        return _false;
    Node* node = *found;
    // Stepping past the node lets a caller remove entries while iterating; Next goes on with the
    // one after it.
    if (mIteration == node)
        mIteration = node->mNext;
    mLogicNames.Remove(logic);
    // The real name is read from the node, so the node is deleted last.
    mRealNames.Remove(node->mElement.mRealName);
    mEntries.Remove(node);
    delete node;
    return _true;
}

ManifestEntry* Manifest::FindByLogicName(StringPtr name) const
{
    Node* const* found = mLogicNames.Find(name);
    return found != _null ? &(*found)->mElement : _null;
}

ManifestEntry* Manifest::FindByRealName(StringPtr name) const
{
    Node* const* found = mRealNames.Find(name);
    return found != _null ? &(*found)->mElement : _null;
}

const ManifestEntry* Manifest::First()
{
    mIteration = mEntries.GetHead();
    return Next();
}

const ManifestEntry* Manifest::Next()
{
    Node* node = mIteration;
    if (node == _null)
        return _null;
    // Advancing before returning means the caller may remove the entry it was just given.
    mIteration = node->mNext;
    return &node->mElement;
}

void Manifest::AddPackage(StringPtr package)
{
    if (package.Length() == 0 || !ResourceName::IsSafeComponent(package))
        return;
    for (_dword index = 0; index < mPackages.Number(); index++)
        if (mPackages[index] == package)
            return;
    mPackages.Append(String(package));
}

void Manifest::SortPackages()
{
    QuickSort(mPackages, [](const String& a, const String& b) { return StringQuery::Compare(a, b) < 0; });
}

const _char* Manifest::GetPackageName(_dword index) const
{
    return index < mPackages.Number() ? (const _char*) mPackages[index] : StringQuery::EmptyText();
}

String Manifest::PackageOf(const ManifestEntry& entry)
{
    const _dword real = entry.mRealName.Length();
    const _dword logic = entry.mLogicName.Length();
    // For "pack\a.txt" (10 characters) and "a.txt" (5), index 4 must be the separator and the text
    // from index 5 the logic name; the first 4 characters, "pack", are returned. A merged entry
    // has equal names and gives the empty text.
    if (real <= logic + 1 || entry.mRealName[real - logic - 1] != L'\\' ||
        !(StringPtr((const _char*) entry.mRealName + real - logic) == entry.mLogicName))
        return String();
    return String(entry.mRealName, real - logic - 1);
}

void Manifest::SetVersion(StringPtr version)
{
    const _char* text = version;
    // "v12" is kept as "12", because Set puts a "v" in front again when it builds a folder.
    while (*text == L'v')
        text++;
    mVersion = text;
}

void Manifest::FinishLoad(const _char* format, _bool merge)
{
    SortPackages();
    Trace::Print(L"[RM] %s manifest (%s), Total %d\r\n", merge ? L"Merged" : L"Loaded", format, mEntries.Number());
    const _dword buckets = FixedHash<String, Node*>::_BUCKET_NUMBER;
    // Prints the average entries per bucket, rounded down, and then the longest bucket.
    Trace::Print(L"[RM] Logic Name Lookup Table %d / %d\r\n", mLogicNames.EntryNumber() / buckets,
                 mLogicNames.LongestBucket());
    Trace::Print(L"[RM] Real Name Lookup Table %d / %d\r\n", mRealNames.EntryNumber() / buckets,
                 mRealNames.LongestBucket());
}

}
