// Test support: a browser object of our own in place of the system's web
// browser control. While an instance lives, the news page's embeddings get
// their class object from it. It records what the host asked of it (the
// class, the client site, its place, the addresses it was sent to, the
// close), answers busy until the test says otherwise, and can be told to
// fail at one step of the embedding. One instance at a time; any thread.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

class FakeBrowser
{
public:
    enum Failure
    {
        _FAIL_NOTHING,
        _FAIL_CLASS_OBJECT, // no class object
        _FAIL_INSTANCE,     // the factory makes no object
        _FAIL_CLIENT_SITE,  // the client site is refused
        _FAIL_SHOW,         // showing in place fails
        _FAIL_WEB_BROWSER,  // the object has no browser interface
    };

    FakeBrowser();
    ~FakeBrowser();
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    void FailAt(Failure failure);
    void SetBusy(bool busy);

    // 1 when the host asked for the system's browser control class, in
    // process, for a class factory.
    bool AskedForTheBrowserClass() const;
    // The client site the host handed over (an IOleClientSite; null before).
    void* ClientSite() const;
    // The place set through the browser interface: left, top, width, height.
    RECT Place() const;
    // The rectangles handed to the in-place object (position).
    RECT ObjectRects() const;
    std::vector<std::wstring> Addresses() const;
    bool Closed() const;
    // References to the object that the host holds (0 once it let it go).
    long References() const;

private:
    friend struct FakeBrowserCalls;

    template <typename Value>
    Value Read(Value FakeBrowser::*field) const
    {
        std::lock_guard<std::mutex> lock(mLock);
        return this->*field;
    }

    mutable std::mutex mLock;
    Failure mFailure;
    bool mBusy;
    bool mRightClass;
    void* mClientSite;
    RECT mPlace;
    RECT mObjectRects;
    std::vector<std::wstring> mAddresses;
    bool mClosed;
    long mReferences;
};
