// The fake browser's objects are written against the plain tables of the COM
// interfaces, so that only the slots the host uses need an answer; every
// other slot ends the test program with a line that says so.
#define CINTERFACE
#include "tests/VKShell/Support/FakeBrowser.h"

#include "VKShell/Window/Browser/VKShellBrowser.h"

#include <ole2.h>
#include <exdisp.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// Set by the constructor and cleared by the destructor. The table functions reach the fake's state
// through it, so the host must have dropped its faces before the instance dies.
FakeBrowser* sFake = nullptr;

const CLSID _BROWSER_CLASS = { 0x8856F961, 0x340A, 0x11D0, { 0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2 } };

// Its signature matches none of the slots it stands in. That does no harm, because it never
// returns to a caller that would expect a result or a balanced stack.
void STDMETHODCALLTYPE UnexpectedCall()
{
    std::fprintf(stderr, "the fake browser was called in a slot it does not answer\n");
    std::fflush(stderr);
    std::abort();
}

// Works on any table made up of function pointers alone: the size divided by the pointer size is
// then the number of slots. A 32-bit class factory table of 20 bytes gives 5.
template <typename Table>
void FillWithUnexpected(Table& table)
{
    void** slots = reinterpret_cast<void**>(&table);
    for (size_t i = 0; i < sizeof(Table) / sizeof(void*); i++)
        slots[i] = reinterpret_cast<void*>(&UnexpectedCall);
}

}

// The objects of the fake: one identity behind the object, browser and
// in-place faces; a factory apart. They answer for the one live instance.
struct FakeBrowserCalls
{
    // The lock is handed to the caller and lasts as long as the caller's variable. The mutex is
    // not recursive, so code that holds it must not call Fails, AddRef, Release or Query, or the
    // thread would wait for itself.
    static std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(sFake->mLock); }
    static FakeBrowser& Fake() { return *sFake; }

    static IClassFactory sFactory;
    static IOleObject sObject;
    static IWebBrowser2 sWeb;
    static IOleInPlaceObject sInPlace;

    // One count serves the object, browser and in-place faces together. It starts at 0, so the
    // first successful Query returns with it at 1.
    static ULONG AddRef()
    {
        auto lock = Lock();
        return (ULONG) ++Fake().mReferences;
    }

    static ULONG Release()
    {
        auto lock = Lock();
        return (ULONG) --Fake().mReferences;
    }

    static HRESULT Query(REFIID iid, void** object)
    {
        *object = nullptr;
        // IUnknown is answered with the same pointer whichever face was asked, as COM demands of
        // one identity.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
            *object = &sObject;
        else if (IsEqualIID(iid, IID_IWebBrowser2) && Fake().mFailure != FakeBrowser::_FAIL_WEB_BROWSER)
            *object = &sWeb;
        else if (IsEqualIID(iid, IID_IOleInPlaceObject))
            *object = &sInPlace;
        // A refused interface leaves here before AddRef, so the host owes no Release for it. With
        // _FAIL_WEB_BROWSER set, the request for the browser face ends here too.
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    static bool Fails(FakeBrowser::Failure failure)
    {
        auto lock = Lock();
        return Fake().mFailure == failure;
    }

    // The class object source.
    static HRESULT STDAPICALLTYPE GetClassObject(REFCLSID id, DWORD context, void*, REFIID iid, void** object)
    {
        *object = nullptr;
        {
            // The inner block gives the lock back before Fails takes it again. Each request
            // overwrites the answer, so the test reads the verdict on the last one. The context
            // must be exactly 3; a request with 1 counts as wrong, yet still gets the factory.
            auto lock = Lock();
            Fake().mRightClass = IsEqualCLSID(id, _BROWSER_CLASS) && context == 3 && IsEqualIID(iid, IID_IClassFactory);
        }
        if (Fails(FakeBrowser::_FAIL_CLASS_OBJECT))
            return REGDB_E_CLASSNOTREG;
        *object = &sFactory;
        return S_OK;
    }

    // The factory.
    static HRESULT STDMETHODCALLTYPE FactoryQuery(IClassFactory*, REFIID, void** object)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object outside the reference count. Both its AddRef and its Release
    // land here, so References tells of the browser object alone.
    static ULONG STDMETHODCALLTYPE FactoryCount(IClassFactory*) { return 1; }
    static HRESULT STDMETHODCALLTYPE CreateInstance(IClassFactory*, IUnknown* outer, REFIID iid, void** object)
    {
        *object = nullptr;
        // An outer object would mean aggregation, which the fake refuses just as it does a planned
        // failure. In both cases the result stays null and no reference is counted.
        if (outer != nullptr || Fails(FakeBrowser::_FAIL_INSTANCE))
            return E_FAIL;
        return Query(iid, object);
    }

    // The object.
    static HRESULT STDMETHODCALLTYPE ObjectQuery(IOleObject*, REFIID iid, void** object) { return Query(iid, object); }
    static ULONG STDMETHODCALLTYPE ObjectAddRef(IOleObject*) { return AddRef(); }
    static ULONG STDMETHODCALLTYPE ObjectRelease(IOleObject*) { return Release(); }
    static HRESULT STDMETHODCALLTYPE SetClientSite(IOleObject*, IOleClientSite* site)
    {
        // A refused site leaves the recorded one as it was. The check comes before the lock
        // because Fails locks for itself.
        if (Fails(FakeBrowser::_FAIL_CLIENT_SITE))
            return E_FAIL;
        auto lock = Lock();
        Fake().mClientSite = site;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE SetHostNames(IOleObject*, LPCOLESTR, LPCOLESTR) { return S_OK; }
    static HRESULT STDMETHODCALLTYPE DoVerb(IOleObject*, LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT)
    {
        return Fails(FakeBrowser::_FAIL_SHOW) ? E_FAIL : S_OK;
    }
    static HRESULT STDMETHODCALLTYPE Close(IOleObject*, DWORD option)
    {
        auto lock = Lock();
        // True just for a close without saving. Every call overwrites it, so a later close with
        // another option turns it back to false.
        Fake().mClosed = option == OLECLOSE_NOSAVE;
        return S_OK;
    }

    // The browser interface.
    static HRESULT STDMETHODCALLTYPE WebQuery(IWebBrowser2*, REFIID iid, void** object) { return Query(iid, object); }
    static ULONG STDMETHODCALLTYPE WebAddRef(IWebBrowser2*) { return AddRef(); }
    static ULONG STDMETHODCALLTYPE WebRelease(IWebBrowser2*) { return Release(); }
    static HRESULT STDMETHODCALLTYPE PutLeft(IWebBrowser2*, LONG value) { return Put(&RECT::left, value); }
    static HRESULT STDMETHODCALLTYPE PutTop(IWebBrowser2*, LONG value) { return Put(&RECT::top, value); }
    static HRESULT STDMETHODCALLTYPE PutWidth(IWebBrowser2*, LONG value) { return Put(&RECT::right, value); }
    static HRESULT STDMETHODCALLTYPE PutHeight(IWebBrowser2*, LONG value) { return Put(&RECT::bottom, value); }
    // The rectangle serves as four plain numbers: right holds the width and bottom the height.
    // Left 10 and width 300 leave right at 300, not 310.
    static HRESULT Put(LONG RECT::*field, LONG value)
    {
        auto lock = Lock();
        Fake().mPlace.*field = value;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE Navigate2(IWebBrowser2*, VARIANT* address, VARIANT* flags, VARIANT* frame,
                                               VARIANT* post, VARIANT* headers)
    {
        auto lock = Lock();
        const bool plain = flags == nullptr && frame == nullptr && post == nullptr && headers == nullptr;
        // Anything but a lone text is recorded as a marker, so a test that compares addresses
        // fails with a readable entry. The text is copied into the list, and the host may free its
        // own afterwards.
        if (address->vt != VT_BSTR || !plain)
            Fake().mAddresses.push_back(L"(not a plain navigation to a text)");
        else
            Fake().mAddresses.push_back(address->bstrVal);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE GetBusy(IWebBrowser2*, VARIANT_BOOL* busy)
    {
        auto lock = Lock();
        *busy = Fake().mBusy ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // The in-place object.
    static HRESULT STDMETHODCALLTYPE InPlaceQuery(IOleInPlaceObject*, REFIID iid, void** object)
    {
        return Query(iid, object);
    }
    static ULONG STDMETHODCALLTYPE InPlaceAddRef(IOleInPlaceObject*) { return AddRef(); }
    static ULONG STDMETHODCALLTYPE InPlaceRelease(IOleInPlaceObject*) { return Release(); }
    static HRESULT STDMETHODCALLTYPE SetObjectRects(IOleInPlaceObject*, LPCRECT position, LPCRECT)
    {
        auto lock = Lock();
        Fake().mObjectRects = *position;
        return S_OK;
    }

    // Each table is first filled with the aborting slot and then given its answers; the other
    // order would wipe them out. The tables are static because the faces keep pointers to them. A
    // second FakeBrowser fills the same tables again with the same values.
    static void MakeTables()
    {
        static IClassFactoryVtbl factory;
        FillWithUnexpected(factory);
        factory.QueryInterface = FactoryQuery;
        factory.AddRef = FactoryCount;
        factory.Release = FactoryCount;
        factory.CreateInstance = CreateInstance;
        sFactory.lpVtbl = &factory;

        static IOleObjectVtbl object;
        FillWithUnexpected(object);
        object.QueryInterface = ObjectQuery;
        object.AddRef = ObjectAddRef;
        object.Release = ObjectRelease;
        object.SetClientSite = SetClientSite;
        object.SetHostNames = SetHostNames;
        object.DoVerb = DoVerb;
        object.Close = Close;
        sObject.lpVtbl = &object;

        static IWebBrowser2Vtbl web;
        FillWithUnexpected(web);
        web.QueryInterface = WebQuery;
        web.AddRef = WebAddRef;
        web.Release = WebRelease;
        web.put_Left = PutLeft;
        web.put_Top = PutTop;
        web.put_Width = PutWidth;
        web.put_Height = PutHeight;
        web.Navigate2 = Navigate2;
        web.get_Busy = GetBusy;
        sWeb.lpVtbl = &web;

        static IOleInPlaceObjectVtbl inPlace;
        FillWithUnexpected(inPlace);
        inPlace.QueryInterface = InPlaceQuery;
        inPlace.AddRef = InPlaceAddRef;
        inPlace.Release = InPlaceRelease;
        inPlace.SetObjectRects = SetObjectRects;
        sInPlace.lpVtbl = &inPlace;
    }
};

IClassFactory FakeBrowserCalls::sFactory;
IOleObject FakeBrowserCalls::sObject;
IWebBrowser2 FakeBrowserCalls::sWeb;
IOleInPlaceObject FakeBrowserCalls::sInPlace;

FakeBrowser::FakeBrowser()
    : mFailure(_FAIL_NOTHING), mBusy(true), mRightClass(false), mClientSite(nullptr), mPlace(), mObjectRects(),
      mClosed(false), mReferences(0)
{
    // The instance and the tables must be ready before the source is installed, since a host may
    // ask for the class object from then on. The destructor goes the opposite way.
    sFake = this;
    FakeBrowserCalls::MakeTables();
    VKShellBrowser::SetClassObjectSource(FakeBrowserCalls::GetClassObject);
}

FakeBrowser::~FakeBrowser()
{
    VKShellBrowser::SetClassObjectSource(nullptr);
    sFake = nullptr;
}

// Holds one failure at a time: a new one replaces the last, and _FAIL_NOTHING clears it. Steps
// already taken are not undone.
void FakeBrowser::FailAt(Failure failure)
{
    std::lock_guard<std::mutex> lock(mLock);
    mFailure = failure;
}

void FakeBrowser::SetBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(mLock);
    mBusy = busy;
}

// This and the getters below return copies made under the lock, so a test may read them while the
// host's thread is still calling.
bool FakeBrowser::AskedForTheBrowserClass() const { return Read(&FakeBrowser::mRightClass); }
void* FakeBrowser::ClientSite() const { return Read(&FakeBrowser::mClientSite); }
RECT FakeBrowser::Place() const { return Read(&FakeBrowser::mPlace); }
RECT FakeBrowser::ObjectRects() const { return Read(&FakeBrowser::mObjectRects); }
std::vector<std::wstring> FakeBrowser::Addresses() const { return Read(&FakeBrowser::mAddresses); }
bool FakeBrowser::Closed() const { return Read(&FakeBrowser::mClosed); }
long FakeBrowser::References() const { return Read(&FakeBrowser::mReferences); }
