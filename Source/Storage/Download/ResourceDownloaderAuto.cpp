// The automatic download: every manifest entry missing locally is fetched in
// the background, a few at a time, each finished file making room for more.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/ResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

// One walk over the manifest: the entries up to the last one offered are
// passed over, the rest offered until the limit is reached.
struct ResourceDownloader::ManifestWalk
{
    ResourceDownloader* mDownloader;
    IResourceManager* mResources;
    OfferLimit mLimit;
    _bool mPassing;
    _bool mFoundCursor;
    _bool mStopped;
    _dword mOffered;
};

void ResourceDownloader::SetAutoDownload(_dword value)
{
    if (value == mAutoDownload)
        return;
    mAutoDownload = value;
    if (value == 0)
        return;
    Trace::Print(L"[RD] Start auto download\r\n");
    mAutoCursor = L"";
    OfferAutoEntries(_OFFER_TWO);
}

_dword ResourceDownloader::GetAutoDownload()
{
    return mAutoDownload;
}

void ResourceDownloader::OnTaskActivated(const _char*, const MD5Code*, _dword, _dword)
{
}

void ResourceDownloader::OnFileDownloaded(const _char*, const MD5Code*, _dword size, _dword task)
{
    ResourceDownloader* resourcedownloader = static_cast<ResourceDownloader*>(GetResourceDownloaderSingleton());
    TESSIK_ASSERT( resourcedownloader != _null );
    if (resourcedownloader != _null)
        resourcedownloader->FileDownloaded(size, task);
}

void ResourceDownloader::FileDownloaded(_dword size, _dword task)
{
    if (mFileDownloader == _null)
        return;
    // The transport calls under the network lock; taken again (it is
    // recursive) for a caller that does not.
    ScopedLock lock(NetworkLock());
    mFileDownloader->ReleaseTask(task);
    // Counted signed and never below 0, so that a late or doubled report
    // cannot stop the download for good.
    mAutoBytes -= (int) size;
    if (mAutoBytes < 0)
        mAutoBytes = 0;
    if (mAutoFiles > 0)
        mAutoFiles--;
    if (WantsMoreAuto(_OFFER_WHILE_FEW_OUTSTANDING, 0))
        OfferAutoEntries(_OFFER_WHILE_FEW_OUTSTANDING);
}

_bool ResourceDownloader::WantsMoreAuto(OfferLimit limit, _dword offered) const
{
    if (limit == _OFFER_TWO)
        return offered < 2;
    return (mAutoBytes < (int) _AUTO_BYTES_LIMIT && mAutoFiles < (_dword) _AUTO_FILES_LIMIT) || mAutoFiles == 0;
}

void ResourceDownloader::OfferAutoEntries(OfferLimit limit)
{
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    TESSIK_ASSERT( resourcemanager != _null );
    if (resourcemanager == _null || mAutoDownload == 0 || mFileDownloader == _null)
        return;
    // The walk holds the storage lock throughout (the shell may clear the
    // manifest meanwhile); the network lock comes first.
    ScopedLock lock(NetworkLock());
    ManifestWalk walk = { this, resourcemanager, limit, mAutoCursor.Length() > 0, _false, _false, 0 };
    resourcemanager->EnumerateManifest(&ResourceDownloader::OfferEntry, &walk, _null, _null);
    if (walk.mPassing)
    {
        // The last entry offered is gone: start again from the first.
        mAutoCursor = L"";
        walk.mPassing = _false;
        resourcemanager->EnumerateManifest(&ResourceDownloader::OfferEntry, &walk, _null, _null);
    }
    // Past the last entry while more were wanted: nothing is left to fetch.
    if (!walk.mStopped && WantsMoreAuto(limit, walk.mOffered))
        mFileDownloader->DownloadFinish();
}

_bool ResourceDownloader::OfferEntry(const _char* realName, const _char*, _dword size, const MD5Code* checksum,
                                     const MD5Code*, _dword, _dword, void* user1, void*)
{
    ManifestWalk& walk = *(ManifestWalk*) user1;
    ResourceDownloader& downloader = *walk.mDownloader;
    if (walk.mPassing)
    {
        walk.mPassing = downloader.mAutoCursor != realName;
        return _true;
    }
    if (!downloader.WantsMoreAuto(walk.mLimit, walk.mOffered))
    {
        walk.mStopped = _true;
        return _false;
    }
    downloader.mAutoCursor = realName;
    if (!PathValidator::IsSafeName(realName) || walk.mResources->SearchResource(realName, _null, _null))
        return _true;
    TESSIK_ASSERT( size != (_dword) -1 );
    if (downloader.mFileDownloader->DownloadFileInBackground(realName, checksum, size, _null) == 0)
        return _true;
    downloader.mAutoBytes += (int) size;
    downloader.mAutoFiles++;
    walk.mOffered++;
    return _true;
}

}
